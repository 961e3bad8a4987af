#include "draw_units/draw_unit_text.h"

#include "base/win/scoped_handle.h"
#include "draw_units/gdi_helpers.h"
#include "ui/core/global_manager.h"

namespace {

HFONT FontForIndex(int index) {
  ui::Font* font = index >= 0 ? ui::GlobalManager::FontAt(static_cast<size_t>(index)) : nullptr;
  if (!font) font = ui::GlobalManager::DefaultFont();
  return font ? font->handle() : nullptr;
}

// Word-wrapped as in a multi-line edit control, which leaves out a last line that does not
// fit whole.
constexpr UINT kTextFormat = DT_EDITCONTROL | DT_WORDBREAK;

class ScopedTextColor {
 public:
  ScopedTextColor(HDC dc, COLORREF color) : dc_(dc), previous_(::SetTextColor(dc, color)) {}
  ~ScopedTextColor() {
    if (previous_ != CLR_INVALID) ::SetTextColor(dc_, previous_);
  }
  ScopedTextColor(const ScopedTextColor&) = delete;
  ScopedTextColor& operator=(const ScopedTextColor&) = delete;

 private:
  HDC dc_;
  COLORREF previous_;
};

}  // namespace

DrawUnitText::DrawUnitText(int x, int y, const RECT& clip, bool committed) : DrawUnit(x, y, clip), committed_(committed) {}

bool DrawUnitText::Render(HDC dc, HBITMAP, bool) {
  const POINT from = RenderStart(), to = RenderEnd();
  const RECT box = {from.x, from.y, to.x, to.y};
  if (committed_) {
    DrawCommittedText(dc, box);
  } else {
    DrawFrame(dc, box);
  }
  return true;
}

int DrawUnitText::TextHeight(const std::wstring& text, int font_index, int width) {
  if (text.empty()) return 0;
  nbase::win::ScopedMemoryDc dc(::CreateCompatibleDC(nullptr));
  if (!dc) return 0;
  nbase::win::ScopedSelectObject select_font(dc.get(), FontForIndex(font_index));
  RECT layout = {0, 0, width, 0};
  ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &layout, kTextFormat | DT_CALCRECT);
  return layout.bottom;
}

void DrawUnitText::DrawCommittedText(HDC dc, const RECT& box) const {
  ScopedBackgroundMode transparent(dc, TRANSPARENT);
  ScopedTextColor text_color(dc, color());
  nbase::win::ScopedSelectObject select_font(dc, FontForIndex(font_index_));
  RECT layout = box;
  // Scrolled: the lines above the frame are cut off at its top, as the box showed them.
  ScopedSavedDc saved(dc);
  if (scroll_ > 0) {
    ::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    layout.top -= scroll_;
  }
  ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &layout, kTextFormat);
}

void DrawUnitText::DrawFrame(HDC dc, const RECT& box) const {
  ScopedBackgroundMode transparent(dc, TRANSPARENT);
  nbase::win::ScopedGdiObject dotted(::CreatePen(PS_DOT, 1, color()));
  nbase::win::ScopedSelectObject select_pen(dc, dotted.get());
  nbase::win::ScopedGdiObject hollow = MakeHollowBrush();
  nbase::win::ScopedSelectObject select_brush(dc, hollow.get());
  ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
}
