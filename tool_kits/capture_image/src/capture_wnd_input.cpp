// CaptureWindow: the selection, its display, and what the mouse, the keys, the toolbar's
// buttons and the tool options do.
#include <windowsx.h>

#include "capture_wnd.h"
#include "ui/control/box.h"
#include "ui/control/check_box.h"
#include "ui_capture_edit.h"

namespace {

POINT PointFrom(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

bool InsideInclusive(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

struct ToolOption {
  const wchar_t* name;
  int tool;
};

const ToolOption kToolOptions[] = {
    {L"rectangle_option", kToolRectangle}, {L"ellipse_option", kToolEllipse}, {L"line_option", kToolLine},
    {L"arrow_option", kToolArrow},         {L"text_option", kToolText},       {L"brush_option", kToolBrush},
    {L"mosaic_option", kToolMosaic},       {L"gauss_option", kToolGauss},
};

}  // namespace

RECT CaptureWindow::ClippedSelection(const RECT& r) const { return ClipSelection(r, ClientArea().ToRECT()); }

RECT CaptureWindow::ToolbarButtonRect() const { return toolbar_button_ ? toolbar_button_->Bounds().ToRECT() : RECT{}; }

int CaptureWindow::HitTest(const RECT& r, int x, int y) const {
  if (toolbar_button_ && toolbar_button_->IsShownInTree() && InsideInclusive(ToolbarButtonRect(), POINT{x, y})) {
    return kHitNone;
  }
  return HitTestSelection(r, x, y);
}

void CaptureWindow::SetTrackCursor(int hit) { SetCursor(LoadCursorW(nullptr, CursorForHit(hit))); }

void CaptureWindow::LayoutSelection(const RECT& r) {
  const RECT client = ClientArea().ToRECT();
  const RECT s = ClippedSelection(r);
  ui::Control* marks_parent = nullptr;
  if (ui::Control* line = LookupControl(L"track_left_line")) marks_parent = line->Parent();
  const RECT parent = marks_parent ? marks_parent->Bounds().ToRECT() : client;
  const SelectionLayout layout = ::LayoutSelection(s, client, parent);
  auto size_panel = [this](const wchar_t* name, int size, bool width) {
    ui::Control* panel = LookupControl(name);
    if (!panel) return;
    if (width) panel->SetFixedWidth(std::max(size, 0));
    else panel->SetFixedHeight(std::max(size, 0));
    panel->SetShown(size > 0);
  };
  size_panel(L"left_panel", layout.left_panel_width, true);
  size_panel(L"top_panel", layout.top_panel_height, false);
  size_panel(L"right_panel", layout.right_panel_width, true);
  size_panel(L"bottom_panel", layout.bottom_panel_height, false);
  for (const SelectionMark& mark : layout.marks) {
    ui::Control* control = LookupControl(mark.name);
    if (!control) continue;
    control->SetOuterMargin({mark.left, mark.top, 0, 0});
    if (mark.width >= 0) control->SetFixedWidth(mark.width);
    if (mark.height >= 0) control->SetFixedHeight(mark.height);
    control->SetShown(mark.shown);
  }
}

LRESULT CaptureWindow::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDBLCLK:
      // Where the pair's first press went down (or its drag ended), not the second click.
      if (track_state_ == kTrackSelected &&
          HitTest(ClippedSelection(selection_), last_point_.x, last_point_.y) == kHitInside) {
        SendCapture();
        PostCloseWithCode(1);
      }
      break;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) PostCloseWithCode(1);
      break;
    case WM_SETCURSOR:
      return 0;  // the window sets its cursors itself
    case WM_SHOWWINDOW:
      if (wparam == 1) ShowOnTop();
      break;
    case WM_PAINT: {
      const LRESULT result = WindowImplBase::RouteWindowMessage(message, wparam, lparam);
      StartWriterAfterFirstFrame();
      return result;
    }
    default:
      break;
  }
  return WindowImplBase::RouteWindowMessage(message, wparam, lparam);
}

LRESULT CaptureWindow::OnWmLButtonDown(UINT, WPARAM, LPARAM lparam, bool& handled) {
  handled = false;
  const POINT pt = PointFrom(lparam);
  last_point_ = pt;
  const int phase = PhaseOf(track_state_);
  if (phase == kTrackIdle) {
    selection_ = RECT{pt.x, pt.y, pt.x, pt.y};
    track_state_ = kTrackDragging | kHitBottomRight;
    handled = true;
    PlaceToolbars(false);
    return 0;
  }
  if (current_tool_ == kToolNone || !capture_edit_) {
    const int hit = HitTest(ClippedSelection(selection_), pt.x, pt.y);
    SetTrackCursor(hit);
    if (hit > 0) {
      track_state_ = hit | kTrackDragging;
      handled = true;
    }
    PlaceToolbars(false);
    return 0;
  }
  capture_edit_->SetClipRect(selection_);
  const RECT toolbar = ToolbarButtonRect();
  bool started = false;
  const RECT& clip = selection_;
  if (pt.x >= clip.left && pt.x < clip.right && pt.y >= clip.top && pt.y < clip.bottom) {
    if (PtInRect(&toolbar, pt)) {
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    } else {
      bool start = true;
      if (capture_edit_->Tool() == kToolText && capture_edit_->CurrentTextBox()) {
        // A press on the open text box belongs to the box.
        ui::Control* box = capture_edit_->CurrentTextBox();
        ui::Control* from = box->Parent() ? static_cast<ui::Control*>(box->Parent()) : Root();
        if (from && from->FindControlAt(pt) == box) start = false;
        else capture_edit_->CommitText();
      }
      if (start) {
        capture_edit_->BeginUnit(pt);
        started = true;
      }
    }
  }
  capture_edit_->TrackMouse(pt, toolbar);
  PlaceToolbars(started);
  return 0;
}

LRESULT CaptureWindow::OnWmMouseMove(UINT, WPARAM, LPARAM lparam, bool& handled) {
  handled = false;
  const POINT pt = PointFrom(lparam);
  const int phase = PhaseOf(track_state_);
  if (phase == kTrackDragging) {
    if (pt.x != last_point_.x || pt.y != last_point_.y) {
      ApplyTrackMove(&selection_, pt.x, pt.y, last_point_.x, last_point_.y, HitOf(track_state_));
      LayoutSelection(selection_);
      PlaceSizeTip();
      SetTrackCursor(HitOf(track_state_));
      last_point_ = pt;
    }
    handled = true;
  } else if (phase == kTrackSelected) {
    if (current_tool_ == kToolNone || !capture_edit_) SetTrackCursor(HitTest(ClippedSelection(selection_), pt.x, pt.y));
    else capture_edit_->TrackMouse(pt, ToolbarButtonRect());
  }
  return 0;
}

LRESULT CaptureWindow::OnWmLButtonUp(UINT, WPARAM, LPARAM lparam, bool& handled) {
  handled = false;
  const POINT pt = PointFrom(lparam);
  const int phase = PhaseOf(track_state_);
  if (phase == kTrackDragging) {
    selection_ = NormalizeSelection(selection_);
    if (selection_.right > selection_.left || selection_.bottom > selection_.top) {
      track_state_ = kTrackSelected;
      SetTrackCursor(HitTest(ClippedSelection(selection_), last_point_.x, last_point_.y));
      LayoutSelection(selection_);
    } else {
      track_state_ = kTrackIdle;
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    PlaceSizeTip();
    handled = true;
  } else if (phase == kTrackSelected) {
    if (capture_edit_ && capture_edit_->IsDrawing()) capture_edit_->EndUnit(pt);
  }
  PlaceToolbars(false);
  return 0;
}

bool CaptureWindow::OnCaptureEvent(ui::EventArgs* event) {
  const std::wstring name = event->sender ? event->sender->Name() : std::wstring();
  switch (event->type) {
    case ui::kEventClick:
      if (name == L"send_btn") {
        SendCapture();
        PostCloseWithCode(1);
      } else if (name == L"cancel_btn") {
        PostCloseWithCode(1);
      } else if (name == L"save_btn") {
        ShowSaveAsDialog();
      } else if (name == L"undo_btn") {
        if (capture_edit_) capture_edit_->Undo();
      } else if (name == L"redo_btn") {
        if (capture_edit_) capture_edit_->Redo();
      }
      break;
    case ui::kEventSelect:
      for (const ToolOption& option : kToolOptions) {
        if (name == option.name) OnToolOption(option.tool);
      }
      break;
    case ui::kEventMouseMenu:
      OnMenu();
      break;
    default:
      break;
  }
  return true;
}

void CaptureWindow::OnToolOption(int tool) {
  if (current_tool_ == tool && palette_shown_) {
    palette_shown_ = false;  // the tool stays; the tool-options strip goes away
  } else {
    current_tool_ = tool;
    palette_shown_ = true;
  }
  if (capture_edit_) capture_edit_->SetTool(tool);
  PlaceToolbars(false);
  if (capture_edit_) capture_edit_->SetClipRect(selection_);
}

void CaptureWindow::OnMenu() {
  switch (PhaseOf(track_state_)) {
    case kTrackIdle:
      PostCloseWithCode(1);
      break;
    case kTrackSelected:
      ResetTools();
      track_state_ = kTrackIdle;
      PlaceToolbars(false);
      selection_ = RECT{last_point_.x, last_point_.y, last_point_.x, last_point_.y};
      LayoutSelection(selection_);
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      break;
    default:
      break;  // a right click during a drag does nothing
  }
}

void CaptureWindow::ResetTools() {
  current_tool_ = kToolNone;
  if (capture_edit_) capture_edit_->SetTool(kToolNone);
  PlaceToolbars(false);
  if (capture_edit_) capture_edit_->ResetEdit();
  for (const std::wstring& name : option_names_) {
    if (auto* option = LookupControlAs<ui::CheckBox>(name)) option->SetChosen(false, false);
  }
  palette_shown_ = false;
}
