// ui::Progress: a bar that fills a share of its width (or height) by its value between
// its minimum and maximum, drawing "progressimage" (or "progresscolor") over its background.
//
// Attributes (besides those of Label): min (0), max (100), value (0), horizontal (true),
// progressimage (also "foreimage"), progresscolor.
#pragma once

#include "ui/control/label.h"

namespace ui {

class Progress : public Label {
 public:
  std::wstring TagName() const override { return L"Progress"; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  double ProgressValue() const { return value_; }
  // Clamped to [min, max].
  void SetProgressValue(double value);
  double Minimum() const { return min_; }
  double Maximum() const { return max_; }
  bool IsHorizontal() const { return horizontal_; }
  void SetRange(double minimum, double maximum);
  void DescribeForProbe(ProbeFields* fields) const override;

 protected:
  void PaintStateImages(Painter& painter) override;

 private:
  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
  bool horizontal_ = true;
  ImageSource fore_image_;
  Colour fore_colour_ = kNoColour;
};

}  // namespace ui
