// CCaptureEdit: the annotation layer of the capture window, the control "capture_edit" of
// its layout (XML tag "CaptureEdit", made by the window's control factory). It lies over the
// selection, turns the mouse into draw units while a tool is chosen, keeps them with undo
// and redo, opens the text tool's box, paints the annotations and renders them onto the
// frozen screen when a capture is sent or saved.
//
// Ownership: the surface owns its units (committed, undone and in progress), its two cached
// bitmaps and its three blur cursors, and nothing else: the text boxes belong to the layout
// (they live in the surface's parent box), the palette to the toolbar.
//
// Repaints while drawing restore the picture of every committed unit from a snapshot with one
// BitBlt and draw only the unit in progress on top (a stroke only its new segments). Mosaic
// and blur strokes paint with a blurred copy of what lies beneath, rebuilt only when the
// (blur level, kind) pair needed changes or the units change. Both caches are dropped by every
// change of the units and of the clip rectangle.
//
// The capture window calls the operations below on the addon's UI thread, where and when
// its selection, toolbar and send logic say.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/callback/weak_callback.h"
#include "base/win/scoped_handle.h"
#include "blurred_background.h"
#include "capture_tool.h"
#include "draw_units/unit_history.h"
#include "filters/gaussian_blur.h"
#include "ui/control/control.h"
#include "ui_capture_text_edit.h"

class DrawUnit;

// What the surface takes from the tool-options strip.
struct PaletteChoice {
  COLORREF color;
  std::wstring color_string;
  int brush_width;
  int blur_brush_width;
  int blur_level;
  int font_index;
};

class CCaptureEdit : public ui::Control, public nbase::SupportWeakCallback {
 public:
  // The frame of a text box must be larger than this in both directions.
  static constexpr int kMinTextFrame = 5;

  CCaptureEdit();
  ~CCaptureEdit() override;
  std::wstring TagName() const override { return L"CaptureEdit"; }

  // The tool-options strip that colours, widths, blur level and font come from (not owned;
  // it must outlive the surface): a CColorPalette, or any type with its getters GetColor,
  // GetColorString, GetBrushWidth, GetBlurBrushWidth, GetBlurLevel and GetFontIndex. They
  // are read each time a unit, a text box or a cursor needs them.
  template <class Palette>
  void SetPalette(Palette* palette);
  // The tool for the next mouse-down (0 on reset).
  void SetTool(int tool);
  int Tool() const { return tool_; }
  // The current selection, client coordinates, right and bottom inclusive. A different one
  // drops the cached snapshot and blurred copy.
  void SetClipRect(const RECT& clip);
  const RECT& ClipRect() const { return clip_rect_; }

  // A mouse-down inside the selection with a tool chosen: starts a unit of the tool's kind in
  // the palette's colour and width (for the text tool the dotted frame of the box to be).
  void BeginUnit(POINT point);
  // Mouse moves with a tool chosen (and right after each mouse-down): the unit in progress
  // follows, kept inside the selection; the cursor shows what a press would do (the arrow
  // over `toolbar`).
  void TrackMouse(POINT point, const RECT& toolbar);
  bool IsDrawing() const { return drawing_; }
  // The mouse-up that ends the unit in progress: commits it, or for the text tool opens a
  // text box over the dragged frame when it is larger than 5 pixels both ways.
  void EndUnit(POINT point);
  // Turns the open text box into a text unit (none for an empty text) and closes it: the box
  // is forgotten and its callback unbound at once, so one box gives at most one unit, and it
  // is removed from the layout by a later task (this may run inside the box's own handler).
  // The unit shows every line typed where the selection has room (PlaceCommittedText), else
  // the lines the box showed. Also the box's callback when it loses the keyboard focus.
  void CommitText();
  void Undo();
  void Redo();
  // Drops the text box, every annotation, the redo list and the caches; the tool goes back to
  // 0. The blur cursors stay.
  void ResetEdit();
  // Renders every committed annotation onto `dc`, the frozen screen of a send or save (with
  // `scaled`, at CaptureScale() / 100): mosaic and blur strokes paint with copies built from
  // `dc` itself, never with the screen's caches. False when a stroke could not be drawn as
  // the user saw it (its mosaic or blurred copy could not be made): `dc` then holds the clear
  // picture under it and must not be sent or saved.
  bool DrawAll(HDC dc, bool scaled);
  // The open text box, or null.
  CCaptureTextEdit* CurrentTextBox() const { return text_box_; }

  void PaintControl(ui::Painter& painter) override;
  // Nothing is drawn while there are no annotations, so a selection that moves does not
  // repaint the surface's whole area.
  ui::PaintCover OwnPaintCover() const override;

  // What the surface holds (for the window's tests and checks).
  const UnitHistory& history() const { return history_; }
  const DrawUnit* current_unit() const { return current_draw_unit_.get(); }
  bool has_snapshot() const { return static_cast<bool>(snapshot_); }
  bool has_blurred_copy() const { return blurred_.get() != nullptr; }
  // The system cursor identifier set last (32512 arrow, 32513 I-beam, 32515 cross); a blur
  // cursor leaves it as it was.
  int last_cursor() const { return last_cursor_; }

 private:
  // A unit of the current tool starting at `point`; mosaic and blur strokes at `blur_level`.
  std::unique_ptr<DrawUnit> MakeUnit(POINT point, int blur_level) const;
  POINT ClampToClip(POINT point) const;
  void CommitUnit();
  void OpenTextBox(const RECT& frame);
  // Forgets the open text box and unbinds its callback; the box, or null.
  CCaptureTextEdit* DetachTextBox();
  void UpdateCursor(POINT point);
  // The blur tools' cursor for the palette's stroke width, loaded from the skin on first use;
  // null when its image cannot be read.
  HCURSOR BlurCursor();
  // The palette's current choice, or none without a palette.
  std::optional<PaletteChoice> ReadPalette() const;
  void DropCaches();
  // The surface's own paint: the committed units (from the snapshot when there is one), then
  // the unit in progress.
  void PaintAnnotations(HDC dc);

  UnitHistory history_;
  std::unique_ptr<DrawUnit> current_draw_unit_;
  bool drawing_ = false;
  RECT clip_rect_{};
  int tool_ = kToolNone;
  int last_cursor_ = 0;
  CCaptureTextEdit* text_box_ = nullptr;  // owned by the layout
  std::function<PaletteChoice()> read_palette_;  // empty without a palette
  nbase::win::ScopedBitmap snapshot_;
  // Kept for the surface's life: every stroke's blurred copy and the sent picture's reuse it.
  BlurWorkMemory blur_memory_;
  BlurredCopy blurred_{blur_memory_};
  nbase::win::ScopedIcon blur_cursors_[3];  // small, middle and big, by BlurCursorSize
};

template <class Palette>
void CCaptureEdit::SetPalette(Palette* palette) {
  if (!palette) {
    read_palette_ = nullptr;
    return;
  }
  read_palette_ = [palette] {
    return PaletteChoice{palette->GetColor(),     palette->GetColorString(), palette->GetBrushWidth(),
                         palette->GetBlurBrushWidth(), palette->GetBlurLevel(), palette->GetFontIndex()};
  };
}
