// CaptureWindow: where the tool-options strip (the colour and brush palette, CColorPalette)
// joins the window.
#include <memory>

#include "capture_wnd.h"
#include "ui/control/box.h"
#include "ui_capture_edit.h"
#include "ui_color_palette.h"

// Made before the layout is complete: the strip is built shown with this window's factory,
// appended to the toolbar as its last child, bound to its controls, then hidden until a tool
// asks for it; the drawing surface reads colour, widths, blur level and font from it.
void CaptureWindow::AttachPalette() {
  auto* toolbar = dynamic_cast<ui::Box*>(toolbar_button_);
  if (!toolbar) return;
  auto palette = std::make_unique<CColorPalette>();
  palette->InitPalette(&CaptureWindow::CreateCaptureControl, true);
  palette_ = palette.get();
  toolbar->AddChild(palette.release());
  palette_->InitPaletteControls();
  palette_->SetShown(false);
  if (capture_edit_) capture_edit_->SetPalette(palette_);
}

// Shows the strip (with the parts that fit `tool`) or hides it; returns the height it adds
// under the toolbar.
int CaptureWindow::ShowPaletteFor(bool shown, int tool) {
  if (!palette_) return 0;
  palette_->SetShown(shown);
  if (!shown) return 0;
  palette_->ShowPartsForTool(tool);
  ui::Control* root = palette_->PaletteRoot();
  return root && root->FixedHeight() > 0 ? root->FixedHeight() : 0;
}

// The strip's own controls, by exact tag name ("ColorBlock", "BrushBlock"); the layout that
// asked for one owns it.
ui::Control* CaptureWindow::MakePaletteControl(const std::wstring& tag) {
  if (tag == L"ColorBlock") return std::make_unique<CColorBlock>().release();
  if (tag == L"BrushBlock") return std::make_unique<CBrushBlock>().release();
  return nullptr;
}
