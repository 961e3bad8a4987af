// SetupForm of the uninstaller: the main window, a picture with the button "卸载"
// ("btn_uninstall"). Pressing it checks for a running client: when one runs, a prompt
// offers to end it (closing the prompt ends the program; accepting ends the client, waits
// a second, and prompts again only when it still runs, else the user presses the button
// once more); when none runs, the removal window (CUninstallForm) opens over this window.
//
// From then on the window refuses WM_CLOSE; before that the close button, Escape and any
// WM_CLOSE close it, and its last message ends the program (MainFormBase).
//
// Ownership: created with new by MainThread's start-up; deletes itself after its last
// message. UI thread only.
#pragma once

#include <string>

#include "base/callback/weak_callback.h"
#include "frame/main_form.h"

class SetupForm : public MainFormBase {
 public:
  // Reads the install folder once (the App Paths entry): the folder that the removal
  // empties is the one read now.
  SetupForm();
  ~SetupForm() override;

  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnLayoutReady() override;
  std::wstring SkinFile() const override { return L"uninstall_form.xml"; }
  // The handler bound on the root: the window's buttons.
  virtual bool OnClicked(ui::EventArgs* args);

 private:
  void StartUninstall();
  // The running-client prompt's answer: 1 ends the client, anything else the program.
  void OnKillPromptResult(int result);

  bool removal_started_ = false;  // set when the removal window opens; never cleared
  nbase::WeakCallbackFlag weak_flag_;  // last member: callbacks die before the rest
};
