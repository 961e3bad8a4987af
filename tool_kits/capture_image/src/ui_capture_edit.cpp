#include "ui_capture_edit.h"

#include <algorithm>
#include <memory>

#include "base/thread/thread_registry.h"
#include "draw_units/capture_scale.h"
#include "draw_units/draw_units.h"
#include "skin_cursor.h"
#include "text_placement.h"
#include "ui/control/box.h"
#include "ui/core/render.h"

namespace {

constexpr int kCursorArrow = 32512;  // IDC_ARROW
constexpr int kCursorIBeam = 32513;  // IDC_IBEAM
constexpr int kCursorCross = 32515;  // IDC_CROSS
// Mosaic and blur strokes are at least this wide.
constexpr int kMinBlurWidth = 10;

void SetSystemCursor(int id) { ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(id))); }

RECT NormalizedRect(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

CCaptureEdit::CCaptureEdit() = default;

// The text boxes belong to the layout and the palette to the toolbar: only the surface's own
// units, bitmaps and cursors go with it. An open box's callback is weak and expires here.
CCaptureEdit::~CCaptureEdit() { InvalidateWeakCallbacks(); }

std::optional<PaletteChoice> CCaptureEdit::ReadPalette() const {
  if (!read_palette_) return std::nullopt;
  return read_palette_();
}

void CCaptureEdit::SetTool(int tool) { tool_ = tool; }

void CCaptureEdit::SetClipRect(const RECT& clip) {
  if (!EqualRect(&clip, &clip_rect_)) DropCaches();  // they hold the picture of the old clip
  clip_rect_ = clip;
}

std::unique_ptr<DrawUnit> CCaptureEdit::MakeUnit(POINT p, int blur_level) const {
  auto blur_stroke = [&](int kind) {
    auto brush = std::make_unique<DrawUnitBrush>(p.x, p.y, clip_rect_);
    brush->set_blur_kind(kind);
    brush->set_blur_level(blur_level);
    return brush;
  };
  switch (tool_) {
    case kToolRectangle:
      return std::make_unique<DrawUnitRectangle>(p.x, p.y, clip_rect_);
    case kToolEllipse:
      return std::make_unique<DrawUnitEllipse>(p.x, p.y, clip_rect_);
    case kToolLine:
      return std::make_unique<DrawUnitLine>(p.x, p.y, clip_rect_);
    case kToolArrow:
      return std::make_unique<DrawUnitArrow>(p.x, p.y, clip_rect_);
    case kToolText:
      return std::make_unique<DrawUnitText>(p.x, p.y, clip_rect_, false);
    case kToolBrush:
      return std::make_unique<DrawUnitBrush>(p.x, p.y, clip_rect_);
    case kToolMosaic:
      return blur_stroke(kBlurMosaic);
    case kToolGauss:
      return blur_stroke(kBlurGauss);
    default:
      return nullptr;
  }
}

void CCaptureEdit::BeginUnit(POINT point) {
  const std::optional<PaletteChoice> choice = ReadPalette();
  current_draw_unit_ = MakeUnit(point, choice ? choice->blur_level : 1);
  drawing_ = current_draw_unit_ != nullptr;
  if (!current_draw_unit_ || !choice) return;
  current_draw_unit_->set_color(choice->color);
  current_draw_unit_->set_pen_width(current_draw_unit_->blur_level() > 0
                                        ? std::max(choice->blur_brush_width, kMinBlurWidth)
                                        : std::max(choice->brush_width, 1));
}

POINT CCaptureEdit::ClampToClip(POINT p) const {
  // One bound after the other: a clip that is only a line must not trip std::clamp.
  return POINT{std::min(std::max(p.x, clip_rect_.left), clip_rect_.right),
               std::min(std::max(p.y, clip_rect_.top), clip_rect_.bottom)};
}

void CCaptureEdit::TrackMouse(POINT point, const RECT& toolbar) {
  if (drawing_ && current_draw_unit_) {
    const POINT end = ClampToClip(point);
    current_draw_unit_->SetEndPoint(end.x, end.y);
    RedrawControl();
    UpdateCursor(point);
    return;
  }
  if (PtInRect(&toolbar, point)) {
    SetSystemCursor(kCursorArrow);
    return;
  }
  UpdateCursor(point);
}

void CCaptureEdit::EndUnit(POINT point) {
  DropCaches();
  if (!current_draw_unit_) {
    drawing_ = false;
    return;
  }
  const POINT end = ClampToClip(point);
  current_draw_unit_->SetEndPoint(end.x, end.y);
  if (tool_ != kToolText) {
    CommitUnit();
    return;
  }
  // The dotted frame was only the box to be.
  const RECT frame = NormalizedRect(current_draw_unit_->start_point(), end);
  current_draw_unit_.reset();
  drawing_ = false;
  if (frame.right - frame.left > kMinTextFrame && frame.bottom - frame.top > kMinTextFrame) OpenTextBox(frame);
  RedrawControl();
}

void CCaptureEdit::CommitUnit() {
  history_.Commit(std::move(current_draw_unit_));
  drawing_ = false;
  RedrawControl();
}

void CCaptureEdit::OpenTextBox(const RECT& frame) {
  CommitText();  // a box still open is finished first, never left bound
  ui::Box* parent = Parent();
  if (!parent) return;
  auto owned = std::make_unique<CCaptureTextEdit>(frame);
  CCaptureTextEdit* box = owned.get();
  box->SetEditFont(DrawUnitText::kDefaultFontIndex);
  parent->AddChild(owned.release());
  text_box_ = box;
  box->InitTextBox();
  box->SetShown(true);
  box->TakeFocus();
  box->SetCommitCallback(ToWeakCallback([this] { CommitText(); }));
  if (const std::optional<PaletteChoice> choice = ReadPalette()) {
    box->set_frame_color(choice->color);
    box->SetEditTextColour(choice->color_string);
    box->SetEditFont(choice->font_index);
  }
}

CCaptureTextEdit* CCaptureEdit::DetachTextBox() {
  CCaptureTextEdit* box = text_box_;
  text_box_ = nullptr;
  if (box) box->SetCommitCallback(nullptr);
  return box;
}

void CCaptureEdit::CommitText() {
  // Forgotten and unbound before the focus moves away from it: the focus change below (or the
  // one that called this) cannot commit the same box a second time.
  CCaptureTextEdit* box = DetachTextBox();
  if (!box) return;
  const std::wstring text = box->ReadEditText();
  if (!text.empty()) {
    const RECT& box_frame = box->frame();
    const std::optional<PaletteChoice> choice = ReadPalette();
    const int font_index = choice ? choice->font_index : DrawUnitText::kDefaultFontIndex;
    // The box scrolled while the text grew past its frame: the unit shows every line where
    // the selection has room for them, else what the box showed.
    const int needed = DrawUnitText::TextHeight(text, font_index, box_frame.right - box_frame.left);
    const TextPlacement placement = PlaceCommittedText(box_frame, needed, clip_rect_, box->ScrollOffset());
    const RECT& frame = placement.frame;
    auto unit = std::make_unique<DrawUnitText>(frame.left, frame.top, clip_rect_, true);
    unit->set_color(choice ? choice->color : DrawUnit::kDefaultColor);
    unit->set_text(text);
    unit->set_font_index(font_index);
    unit->set_scroll(placement.scroll);
    unit->SetEndPoint(frame.right, frame.bottom);
    current_draw_unit_ = std::move(unit);
    DropCaches();
    CommitUnit();
  }
  TakeFocus();
  // The text now shows as a unit. This may run inside the box's own focus handler, so the box
  // is hidden now and removed by a later task.
  box->SetShown(false);
  ui::Box* parent = box->Parent();
  if (!parent) return;
  nbase::ThreadRegistry::PostToCurrentLoop(ToWeakCallback([parent, box] { parent->RemoveChild(box); }));
}

void CCaptureEdit::Undo() {
  if (!history_.Undo()) return;
  DropCaches();
  RedrawControl();
}

void CCaptureEdit::Redo() {
  if (!history_.Redo()) return;
  DropCaches();
  RedrawControl();
}

void CCaptureEdit::ResetEdit() {
  if (CCaptureTextEdit* box = DetachTextBox()) {
    if (ui::Box* parent = box->Parent()) parent->RemoveChild(box);
  }
  history_.Clear();
  current_draw_unit_.reset();
  drawing_ = false;
  tool_ = kToolNone;
  DropCaches();
  RedrawControl();
}

void CCaptureEdit::UpdateCursor(POINT point) {
  int id = kCursorCross;
  if (!PtInRect(&clip_rect_, point)) {
    id = kCursorArrow;
  } else if (tool_ == kToolText && text_box_) {
    const RECT& frame = text_box_->frame();
    if (PtInRect(&frame, point)) id = kCursorIBeam;
  } else if (tool_ == kToolMosaic || tool_ == kToolGauss) {
    if (HCURSOR cursor = BlurCursor()) {
      ::SetCursor(cursor);
      return;
    }
  }
  last_cursor_ = id;
  SetSystemCursor(id);
}

HCURSOR CCaptureEdit::BlurCursor() {
  const std::optional<PaletteChoice> choice = ReadPalette();
  const BlurCursorSize size = BlurCursorFor(choice ? std::optional<int>(choice->blur_brush_width) : std::nullopt);
  nbase::win::ScopedIcon& slot = blur_cursors_[static_cast<int>(size)];
  if (!slot) slot = LoadSkinCursor(BlurCursorFile(size));
  return slot.get();
}

void CCaptureEdit::DropCaches() {
  snapshot_.reset();
  blurred_.Drop();
}

bool CCaptureEdit::DrawAll(HDC dc, bool scaled) {
  // The picture's own blurred copies: the screen's caches hold the window's back buffer
  // (selection frame, handles, toolbar) and, scaled, another size. Scaled, a copy spans the
  // device pixels of the whole crop, and its blocks and blur grow with the scale.
  const RECT clip = scaled ? ScaleSelection(clip_rect_) : clip_rect_;
  const int scale = scaled ? CaptureScale() : 100;
  BlurredCopy blurred(blur_memory_);
  for (const auto& unit : history_.units()) {
    blurred.PrepareFor(*unit, dc, clip, scale);
    if (!unit->RenderUnit(dc, blurred.get(), false, scaled)) return false;
  }
  return true;
}

void CCaptureEdit::PaintAnnotations(HDC dc) {
  const auto& units = history_.units();
  if (snapshot_) {
    PutBack(dc, snapshot_.get(), clip_rect_);
  } else {
    // Each blurred copy holds the picture with every unit drawn before the one that needs it.
    for (const auto& unit : units) {
      blurred_.PrepareFor(*unit, dc, clip_rect_);
      unit->RenderUnit(dc, blurred_.get(), false, false);
    }
    if (!units.empty()) snapshot_ = MakeBlurredBackground(dc, clip_rect_, kBlurNone, 0);
  }
  if (!current_draw_unit_) return;
  // A stroke draws only its new segments, unless its blurred copy had to be made anew.
  const bool rebuilt = blurred_.PrepareFor(*current_draw_unit_, dc, clip_rect_);
  current_draw_unit_->RenderUnit(dc, blurred_.get(), !rebuilt, false);
  if (current_draw_unit_->painted()) snapshot_ = MakeBlurredBackground(dc, clip_rect_, kBlurNone, 0);
}

void CCaptureEdit::PaintControl(ui::Painter& painter) {
  ui::Control::PaintControl(painter);
  PaintAnnotations(painter.dc());
}

ui::PaintCover CCaptureEdit::OwnPaintCover() const {
  if (history_.units().empty() && !current_draw_unit_) return BackgroundCover();
  return ui::PaintCover::kContent;
}
