// CaptureTool: the annotation tool the capture window's tool options choose and the drawing
// surface and its draw units use.
#pragma once

enum CaptureTool : int {
  kToolNone = 0,
  kToolRectangle = 1,
  kToolEllipse = 2,
  kToolLine = 3,
  kToolArrow = 4,
  kToolText = 5,
  kToolBrush = 6,
  kToolMosaic = 7,
  kToolGauss = 8,
};
