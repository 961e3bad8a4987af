// The kit's DPI record: whether sizes adapt to the screen's DPI (the "adaption" flag) and the
// scale in percent they adapt by. Process-wide; off and 100 until a program sets them (a
// program that knows it is DPI-aware turns the adaption on and sets the scale from
// SystemDpi). Kit-scaled values follow ScaleValue.
// The record is read and written on UI threads; its fields are atomic, so any thread may
// read them.
#pragma once

namespace ui {

class DpiSettings {
 public:
  static bool IsAdaptionOn();
  static void SetAdaptionOn(bool on);
  // Percent; 100 means no scaling.
  static int Scale();
  static void SetScale(int percent);
  // `value` kit-scaled: MulDiv(value, scale, 100) when the adaption is on and the scale is
  // neither 100 nor below 1; else `value` unchanged.
  static int ScaleValue(int value);
};

// The primary screen's DPI (LOGPIXELSX of the screen); 96 when it cannot be read.
int SystemDpi();

}  // namespace ui
