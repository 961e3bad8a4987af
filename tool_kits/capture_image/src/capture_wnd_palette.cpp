// CaptureWindow: where the tool-options strip (the colour and brush palette, CColorPalette)
// joins the window. The strip comes with the drawing tools; until then the window makes
// none, asks for no palette controls and shows nothing under the toolbar, and these three
// functions are the only places that will change.
#include "capture_wnd.h"

// The window's set-up: make the strip, build its layout "capture_image/color_palette.xml"
// with CreateCaptureControl, append it to toolbar_button_, let it find its controls, hide
// it and hand it to the drawing surface (SetPalette).
void CaptureWindow::AttachPalette() {}

// Shows the strip (with the parts that fit `tool`) or hides it; returns the height it adds
// under the toolbar.
int CaptureWindow::ShowPaletteFor(bool shown, int tool) { return 0; }

// The strip's own controls, by exact tag name ("ColorBlock", "BrushBlock").
ui::Control* CaptureWindow::MakePaletteControl(const std::wstring& tag) { return nullptr; }
