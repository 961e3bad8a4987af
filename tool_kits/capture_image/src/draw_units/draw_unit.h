// One annotation of the capture: created by the drawing surface from mouse input, kept in its
// unit or redo list, and drawn with GDI/GDI+ into the editing surface on every repaint or,
// scaled, onto the grab that is sent or saved. Coordinates are client pixels of the capture
// window. A unit owns only its own fields; every GDI object a render selects is restored and
// every one it creates is deleted before the render returns. UI thread only.
#pragma once

#include <windows.h>

// What a brush stroke paints with.
enum BlurKind { kBlurNone = 0, kBlurMosaic = 1, kBlurGauss = 2 };

class DrawUnit {
 public:
  // The unit's colour until the surface sets another (red 0xE6, green 0x00, blue 0x13).
  static constexpr COLORREF kDefaultColor = 0x1300E6;

  // Starts and ends at (x, y); `clip` is the selection when the unit was made, right and
  // bottom inclusive.
  DrawUnit(int x, int y, const RECT& clip);
  virtual ~DrawUnit();
  DrawUnit(const DrawUnit&) = delete;
  DrawUnit& operator=(const DrawUnit&) = delete;

  // The mouse moved to (x, y) while the unit is drawn.
  virtual void SetEndPoint(int x, int y);

  // Draws the unit into `dc` with the pen the caller selected (solid, the unit's width and
  // colour). `blurred` (the mosaic or blurred copy of the picture) and `incremental` (only the
  // pieces added since the last render) matter to brush strokes only. Returns false when the
  // unit could not be drawn as the user sees it: a mosaic or blur stroke without a usable
  // blurred copy, which would leave the picture under it in the clear.
  virtual bool Render(HDC dc, HBITMAP blurred, bool incremental) = 0;

  // Draws the unit with a solid pen of its own width and colour. With `scaled`, the points are
  // multiplied by CaptureScale() / 100 and the clip becomes the device pixels it covers
  // (ScaleSelection) for this render only (the stored ones stay as they are); pen width, arrow
  // head and font keep their size, except that a mosaic or blur stroke grows with the scale
  // (it must hide at least what the screen showed hidden). Returns Render's result.
  bool RenderUnit(HDC dc, HBITMAP blurred, bool incremental, bool scaled);

  POINT start_point() const { return start_point_; }
  POINT end_point() const { return end_point_; }
  const RECT& clip_rect() const { return clip_rect_; }
  int pen_width() const { return pen_width_; }
  void set_pen_width(int width) { pen_width_ = width; }
  COLORREF color() const { return color_; }
  void set_color(COLORREF color) { color_ = color; }
  int blur_level() const { return blur_level_; }
  void set_blur_level(int level) { blur_level_ = level; }
  int blur_kind() const { return blur_kind_; }
  void set_blur_kind(int kind) { blur_kind_ = kind; }
  // Set by a render that drew at least one stroke piece (the surface then refreshes its
  // snapshot of the screen).
  bool painted() const { return painted_; }
  // Whether the last RenderUnit scaled; the surface clears it before drawing the unit in
  // progress with Render.
  bool scaled() const { return scaled_; }
  void set_scaled(bool scaled) { scaled_ = scaled; }

 protected:
  // A stored point or rectangle as this render draws it: scaled copies in a scaled render.
  POINT RenderPoint(POINT stored) const;
  RECT RenderClip() const;
  POINT RenderStart() const { return RenderPoint(start_point_); }
  POINT RenderEnd() const { return RenderPoint(end_point_); }
  // Moves `p` into RenderClip(), both bounds inclusive.
  POINT ClampToRenderClip(POINT p) const;
  void set_painted(bool painted) { painted_ = painted; }

 private:
  POINT start_point_;
  POINT end_point_;
  int pen_width_ = 1;
  COLORREF color_ = kDefaultColor;
  RECT clip_rect_;
  int blur_level_ = 0;
  int blur_kind_ = kBlurNone;
  bool painted_ = false;
  bool scaled_ = false;
};
