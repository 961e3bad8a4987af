// LicenceForm: the installer's licence viewer. A skinned window ("form/licence.xml") that
// shows the skin's "licence.rtf" in its rich edit "info" and closes on its "button_1", the
// close button or Escape. At most one viewer is open: ShowLicenceWindow brings an open one
// forward (restoring it when minimised) instead of opening another. The viewer owns itself
// and deletes itself after its last message; from then on no viewer is open.
// UI thread only.
#pragma once

#include <string>

#include "ui/ui.h"

class LicenceForm : public ui::WindowImplBase {
 public:
  LicenceForm();
  ~LicenceForm() override;

  std::wstring WindowId() const { return L"LicenceForm"; }

 protected:
  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  std::wstring WindowClassName() const override { return L"LicenceForm"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  void OnWindowGone(HWND hwnd) override;
  void OnLayoutReady() override;
  std::wstring SkinZipName() const override { return L"LicenceForm.zip"; }
  std::wstring SkinFolder() const override { return L"form"; }
  std::wstring SkinFile() const override { return L"licence.xml"; }
  virtual bool OnClicked(ui::EventArgs* args);

 private:
  friend LicenceForm* ShowLicenceWindow();
  friend std::wstring LoadLicenceText(LicenceForm* viewer);

  std::wstring licence_text_;
  ui::RichEdit* rich_edit_ = nullptr;  // the layout's "info"; the layout owns it
  static LicenceForm* open_viewer_;
};

// Shows the viewer, or brings the open one forward. Returns it (null when the window
// cannot be created).
LicenceForm* ShowLicenceWindow();
// Reads "licence.rtf" under the resource root (from the skin archive, or at most 1 MiB
// from disk) into the viewer, decoded from UTF-8 (empty when it is not UTF-8); returns a
// copy.
std::wstring LoadLicenceText(LicenceForm* viewer);
// The rich edit's stream-in callback: hands the licence text over, one buffer at a time.
DWORD CALLBACK StreamLicenceChunk(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* delivered);
