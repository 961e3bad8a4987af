// CaptureWindow: the send info, the toolbar, the send-info bar and the size tip.
#include "base/util/format_text.h"
#include "capture_wnd.h"
#include "send_info.h"
#include "toolbar_layout.h"
#include "ui/control/box.h"
#include "ui/control/label.h"
#include "ui/core/dpi_settings.h"
#include "ui/core/language_table.h"

namespace {

int Scaled(int value) { return ui::DpiSettings::ScaleValue(value); }

int MeasuredWidth(ui::Label* label, const std::wstring& text) {
  label->SetLabelText(text);
  return label->MeasureDesiredSize({9999, 9999}).cx;
}

// Places `control` by its outer margin inside its parent (whose rectangle is in client
// coordinates, like `left` and `top`).
void PlaceInParent(ui::Control* control, int left, int top) {
  const ui::Rect parent = control->Parent() ? control->Parent()->Bounds() : ui::Rect{};
  control->SetOuterMargin({left - parent.left, top - parent.top, 0, 0});
}

}  // namespace

void CaptureWindow::SetSendInfo(std::wstring info) {
  if (info.empty()) return;
  send_info_ = ShortenSendInfo(FormatSendInfo(ui::TextForId(L"STRID_CAPTUREFORM_SENDINFO"), info));
}

void CaptureWindow::MeasureSendInfo() {
  int extra = 0;
  if (auto* label = LookupControlAs<ui::Label>(L"send_info"); label && !send_info_.empty()) {
    const int w = MeasuredWidth(label, send_info_);
    extra = w + 24;
    label->SetFixedWidth(Scaled(w + 40));
  }
  if (toolbar_button_) toolbar_min_width_ = toolbar_button_->FixedWidth() + extra;
  if (auto* label = LookupControlAs<ui::Label>(L"send_info2"); label && !send_info_.empty()) {
    toolbar2_width_ = MeasuredWidth(label, send_info_) + 16;
  }
}

RECT CaptureWindow::ToolbarRect() {
  ToolbarInputs in;
  in.selection = ClippedSelection(selection_);
  in.height = toolbar_button_ ? toolbar_button_->MinHeight() : 0;
  in.height += ShowPaletteFor(palette_shown_, current_tool_);
  in.min_width = toolbar_min_width_;
  in.gap = Scaled(4);
  in.gap_both = Scaled(2 * in.gap);
  in.top_left = POINT{in.selection.left, in.selection.top};
  in.bottom_right = POINT{in.selection.right, in.selection.bottom};
  ClientToScreen(GetHWND(), &in.top_left);
  ClientToScreen(GetHWND(), &in.bottom_right);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (HMONITOR nearest = MonitorFromPoint(in.bottom_right, MONITOR_DEFAULTTONEAREST);
      nearest && GetMonitorInfoW(nearest, &monitor)) {
    in.work_area = monitor.rcWork;
  }
  return PlaceToolbar(in);
}

void CaptureWindow::PlaceToolbars(bool hide_when_inside) {
  const bool selected = track_state_ == kTrackSelected;
  const RECT s = ClippedSelection(selection_);
  RECT shown_toolbar{};  // where the toolbar shows; empty while it is hidden
  if (ui::Control* toolbar = LookupControl(L"toolbar")) {
    bool visible = selected;
    const RECT t = ToolbarRect();  // also in other phases: it shows or hides the strip
    if (selected) {
      if (hide_when_inside && t.top > s.top && t.bottom < s.bottom) {
        visible = false;
      } else {
        PlaceInParent(toolbar, t.left, t.top);
        toolbar->SetFixedWidth(t.right - t.left);
        shown_toolbar = t;
      }
    }
    toolbar->SetShown(visible);
  }
  ui::Control* bar = LookupControl(L"toolbar2");
  if (!bar || send_info_.empty()) return;
  bool visible = selected;
  const int height = Scaled(30);
  const POINT at = PlaceSendInfoBar(s, toolbar2_width_, height, Scaled(4), screen_width_, shown_toolbar);
  if (selected) {
    if (hide_when_inside && at.y > s.top && at.y + height < s.bottom) {
      visible = false;
    } else {
      PlaceInParent(bar, at.x, at.y);
      bar->SetFixedWidth(toolbar2_width_);
      bar->SetFixedHeight(height);
    }
  }
  bar->SetShown(visible);
}

RECT CaptureWindow::SizeTipRect() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  cursor.x -= screen_left_;
  cursor.y -= screen_top_;
  return ::PlaceSizeTip(ClippedSelection(selection_), cursor, Scaled(75), Scaled(40), Scaled(10), screen_width_,
                      screen_height_);
}

void CaptureWindow::PlaceSizeTip() {
  ui::Control* tip = LookupControl(L"size_tip");
  if (!tip) return;
  const bool dragging = PhaseOf(track_state_) == kTrackDragging;
  if (dragging) {
    const RECT r = SizeTipRect();
    PlaceInParent(tip, r.left, r.top);
    tip->SetFixedWidth(r.right - r.left);
    tip->SetFixedHeight(r.bottom - r.top);
    if (auto* size = LookupControlAs<ui::Label>(L"tip_size")) {
      const RECT s = ClippedSelection(selection_);
      size->SetLabelText(nbase::FormatText(L"(%d*%d)", {s.right - s.left + 1, s.bottom - s.top + 1}));
    }
  }
  tip->SetShown(dragging);
}
