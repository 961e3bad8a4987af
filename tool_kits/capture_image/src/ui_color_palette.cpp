#include "ui_color_palette.h"

#include <utility>

#include "capture_tool.h"
#include "draw_units/gdi_helpers.h"
#include "ui/control/combo.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"
#include "ui/core/global_manager.h"
#include "ui/core/render.h"
#include "ui/window/window.h"

namespace {

constexpr wchar_t kPaletteLayout[] = L"capture_image/color_palette.xml";
constexpr int kFrameWidth = 2;
constexpr COLORREF kFrameColour = RGB(255, 255, 255);
constexpr Gdiplus::ARGB kDotColour = 0xFFD8E1EB;
// The font index when the layout has no font-size combo or no current item in it.
constexpr int kDefaultFontIndex = 3;
constexpr double kDefaultBlurLevel = 5.0;

// The event's sender as a block of the palette whose name begins with `prefix`, or null.
template <typename Block>
Block* SenderBlock(const ui::EventArgs& event, const wchar_t* prefix) {
  auto* block = dynamic_cast<Block*>(event.sender);
  return block && block->Name().rfind(prefix, 0) == 0 ? block : nullptr;
}

// The combo's list item at `index`, or null.
ui::Control* ComboItem(const ui::Combo& combo, int index) {
  return index < 0 ? nullptr : combo.ListBox()->ChildAt(static_cast<size_t>(index));
}

}  // namespace

CColorBlock::CColorBlock()
    : hollow_brush_(MakeHollowBrush()), frame_pen_(CreatePen(PS_SOLID, kFrameWidth, kFrameColour)) {}

void CColorBlock::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name != L"color") return ui::Option::ApplyAttribute(name, value);
  color_string_ = value;
  ui::Colour argb = 0;
  ui::GlobalManager::ResolveColour(value, &argb);
  color_ = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  fill_brush_.reset(CreateSolidBrush(color_));  // the brush of an earlier colour goes
  RedrawControl();
}

void CColorBlock::PaintControl(ui::Painter& painter) {
  if (!fill_brush_) return ui::Option::PaintControl(painter);
  PaintBackgroundColour(painter);
  PaintBackgroundImage(painter);
  RECT square = rect_.ToRECT();
  InflateRect(&square, -1, -1);
  FillRect(painter.dc(), &square, FillBrush());
  // The state images lie over the square and under the frame: with them a skin outlines the
  // swatches and marks the chosen one where the white frame alone cannot be seen (the white
  // swatch, a light strip). Without state images this is the option's plain painting.
  PaintStateImages(painter);
  PaintText(painter);
  PaintBorder(painter);
  if (!IsChosen()) return;
  HDC dc = painter.dc();
  // A pen of width 2 along the rectangle's path: GDI leaves out the right and bottom edge, so
  // the frame covers the block's two outermost columns and rows there, and on the left and
  // top its outermost one (the one beyond lies outside the clip of the block).
  nbase::win::ScopedSelectObject pen(dc, frame_pen_.get());
  nbase::win::ScopedSelectObject brush(dc, hollow_brush_.get());
  Rectangle(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);
}

CBrushBlock::CBrushBlock() = default;
CBrushBlock::~CBrushBlock() = default;

void CBrushBlock::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"brush_width") {
    brush_width_ = ui::ParseLeadingInt(value);
  } else if (name == L"brush_width2") {
    brush_width2_ = ui::ParseLeadingInt(value);
  } else if (name == L"brush_paint_width") {
    brush_paint_width_ = ui::ParseLeadingInt(value);
  } else {
    ui::Option::ApplyAttribute(name, value);
  }
}

void CBrushBlock::PaintControl(ui::Painter& painter) {
  ui::Option::PaintControl(painter);
  const int d = brush_paint_width_;
  if (d <= 0) return;
  const int m = (rect_.Width() - d) / 2;  // centred by the width on both axes
  if (!dot_brush_) dot_brush_ = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(kDotColour));
  Gdiplus::Graphics& graphics = painter.graphics();
  const Gdiplus::GraphicsState saved = graphics.Save();
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
  graphics.FillEllipse(dot_brush_.get(), rect_.left + m, rect_.top + m, d, d);
  graphics.Restore(saved);
}

CColorPalette::CColorPalette() {
  // As wide as the box it joins (the toolbar): the strip's layout stretches its rows, and a
  // box sized by its content gives stretched children no width in this kit.
  SetFixedWidth(ui::kLengthStretch);
  SetFixedHeight(ui::kLengthAuto);
}

CColorPalette* CColorPalette::InitPalette(const ui::LayoutBuilder::Factory& create_control, bool shown) {
  std::unique_ptr<ui::Control> root = ui::LayoutBuilder::BuildFromXml(kPaletteLayout, create_control);
  if (!root) return this;
  color_palette_ = root.get();
  color_palette_->SetShown(shown);
  AddChild(root.release());
  return this;
}

void CColorPalette::InitPaletteControls() {
  ui::Window* window = OwnerWindow();
  if (!window) return;
  for (int n = 1; n <= 9; ++n) {
    auto* block = dynamic_cast<CColorBlock*>(window->LookupControl(L"color" + std::to_wstring(n)));
    if (!block) continue;
    block->AttachEvent(ui::kEventSelect,
                       ToWeakCallback([this](ui::EventArgs* event) { return OnColorSelected(event); }));
    if (n == 1) {
      color_ = block->GetColor();
      color_string_ = block->GetColorString();
      block->SetChosen(true, false);
    }
  }
  // No brush block is chosen by code: the defaults 1 and 10 are those of the layout's
  // selected "brush1".
  for (int n = 1; n <= 3; ++n) {
    ui::Control* block = window->LookupControl(L"brush" + std::to_wstring(n));
    if (!block) continue;
    block->AttachEvent(ui::kEventSelect,
                       ToWeakCallback([this](ui::EventArgs* event) { return OnBrushSelected(event); }));
  }
  if (auto* range = dynamic_cast<ui::Progress*>(window->LookupControl(L"range"))) {
    range->SetProgressValue(kDefaultBlurLevel);  // by code: no change event
    range->RedrawControl();
  }
  InitFontCombo();
}

void CColorPalette::InitFontCombo() {
  font_combo_ = dynamic_cast<ui::Combo*>(OwnerWindow()->LookupControl(L"font_size_combo"));
  if (!font_combo_) return;
  const size_t count = font_combo_->ItemCount();
  if (count > kDefaultFontIndex && font_combo_->ListBox()->ChildCount() > kDefaultFontIndex) {
    font_combo_->SetCurrentIndex(kDefaultFontIndex);
    font_combo_->RedrawControl();
  }
  // Each item's name is an index into the global font table; it shows that font's size.
  for (size_t i = 0; i < count; ++i) {
    auto* item = dynamic_cast<ui::Label*>(font_combo_->ListBox()->ChildAt(i));
    if (!item) continue;
    const int index = ui::ParseLeadingInt(item->Name());
    ui::Font* font = index < 0 ? nullptr : ui::GlobalManager::FontAt(static_cast<size_t>(index));
    if (font) item->SetLabelText(std::to_wstring(font->desc().size));
  }
}

void CColorPalette::ShowPaletteParts(bool brush_widths, bool font_size, bool range, bool colours) {
  if (!color_palette_) return;
  const std::pair<const wchar_t*, bool> parts[] = {
      {L"brush_width_box", brush_widths}, {L"font_size_box", font_size}, {L"range_box", range}, {L"color_block", colours}};
  for (const auto& [name, shown] : parts) {
    if (ui::Control* part = ui::Window::LookupControlUnder(color_palette_, name)) part->SetShown(shown);
  }
}

void CColorPalette::ShowPartsForTool(int tool) {
  if (tool == kToolText) return ShowPaletteParts(false, true, false, true);
  if (tool == kToolMosaic || tool == kToolGauss) return ShowPaletteParts(true, false, true, false);
  ShowPaletteParts(true, false, false, true);
}

int CColorPalette::GetBlurLevel() const {
  ui::Window* window = OwnerWindow();
  auto* range = window ? dynamic_cast<ui::Progress*>(window->LookupControl(L"range")) : nullptr;
  return range ? static_cast<int>(range->ProgressValue()) : 1;
}

int CColorPalette::GetFontIndex() const {
  if (!font_combo_) return kDefaultFontIndex;
  ui::Control* item = ComboItem(*font_combo_, font_combo_->CurrentIndex());
  return item ? ui::ParseLeadingInt(item->Name()) : kDefaultFontIndex;
}

bool CColorPalette::OnColorSelected(ui::EventArgs* event) {
  if (auto* block = SenderBlock<CColorBlock>(*event, L"color")) {
    color_ = block->GetColor();
    color_string_ = block->GetColorString();
  }
  return true;
}

bool CColorPalette::OnBrushSelected(ui::EventArgs* event) {
  if (auto* block = SenderBlock<CBrushBlock>(*event, L"brush")) {
    brush_width_ = block->GetBrushWidth();
    blur_brush_width_ = block->GetBrushWidth2();
  }
  return true;
}
