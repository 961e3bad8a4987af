// SetupForm: the installer's main window, with three pages:
//   0 page_install_init       the folder (edit_path, custom_path for the folder dialog)
//                             and the Install button "setup";
//   1 page_installing         slideshow (image_list), progress bar and percentage;
//   2 page_install_completed  "btn_run" starts the installed client.
// Before the install starts it refuses Windows XP, ends a running client with the user's
// consent, validates the folder and its free space, creates it and fixes the install
// folder; the install steps (setup_misc.h) then run on thread 2 and report back here.
// Nothing closes the window while the progress page shows; after a failed extraction the
// close button asks first. The window's end ends the program.
//
// Ownership: created with new by the start-up (start_window.cpp); the window deletes itself
// after its last message (OnWindowGone). Every task it posts is bound weakly to it.
// Thread 1 (the UI thread) only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/callback/weak_callback.h"
#include "frame/main_form.h"
#include "window/setup_misc.h"
#include "ui/ui.h"

class SetupForm : public MainFormBase, public nbase::SupportWeakCallback, public InstallStepsHost {
 public:
  SetupForm();
  ~SetupForm() override;

  // ui::WindowImplBase
  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  // (window class "SetupForm", its style, the skin folder and the end of the program on
  // the window's last message come from MainFormBase)
  void OnLayoutReady() override;
  LRESULT OnWmClose(UINT message, WPARAM wparam, LPARAM lparam, bool& handled) override;
  std::wstring SkinFile() const override { return L"setup_form.xml"; }
  // The handler bound on the root for every event kind.
  virtual bool OnClicked(ui::EventArgs* event);

  // InstallStepsHost (tasks of the install steps)
  void SetProgress(uint32_t value) override;
  void ShowExtractFailure(const std::wstring& tip) override;
  void OnInstallFinished(const std::wstring& text, int code) override;

  // Shows page 0, 1 or 2; other values do nothing.
  void SetPage(int page);
  // Enables the Install button only for a valid folder with at least 30 MB free.
  void ValidatePath();
  void StartInstall();
  void CheckOsVersion(HWND owner);
  void ChooseFolder();
  void OnFolderChosen(bool ok, const std::wstring& path);
  void StartSlideshow();
  void ShowNextSlide();
  void OnKillPromptResult(int result);
  void OnStopConfirmResult(int result);

 private:
  ui::RichEdit* edit_path_ = nullptr;
  ui::Progress* progress_ = nullptr;
  ui::Label* progress_pos_ = nullptr;
  ui::Button* setup_ = nullptr;
  ui::TabBox* image_list_ = nullptr;
  std::wstring folder_text_;  // the folder proposed at start
  bool installing_ = false;
  bool stop_prompt_open_ = false;
  std::shared_ptr<InstallSteps> steps_;
  nbase::WeakCallbackFlag slideshow_flag_;
};

// Free megabytes on the drive that `path` starts with ("D:\..." or "D:/..."); 0 when the
// path names no drive or the drive cannot be asked.
double GetFreeSpaceMB(const std::wstring& path);
// Whether a folder text (normalised, ending in "\") may take an install: an existing drive
// root in its first three characters and none of : * ? " < > | after them.
bool IsValidInstallPath(const std::wstring& normalized_path);
// The Install button's rule: a valid folder with at least 30 MB free.
constexpr double kMinFreeSpaceMB = 30.0;
