// CUninstallForm: the removal window, a small box over the main window. It asks for
// confirmation ("page_confirm"), shows the progress of the removal ("page_progress") while
// the file stages run on the worker thread MiscThread, then deletes the installation's
// registry keys on the UI thread and shows the completed page ("page_completed").
//
// Its buttons end the program ("btn_cancel", "btn_know", "closebtn"); "btn_remove" starts the
// removal and arms the self-deletion of the executable at exit. While the window exists its
// owner (the main window) is disabled; when the window goes it enables and focuses the
// owner again.
//
// Ownership: ShowUninstallForm creates it with new; the object deletes itself after its
// last message, without ending the program. Tasks for the worker and back to the UI thread
// are bound weakly to the object: once it is gone, progress and completion are dropped
// (a running file stage still finishes on the worker). UI thread only.
#pragma once

#include <string>

#include "base/callback/weak_callback.h"
#include "ui/window/window_impl_base.h"

class CUninstallForm : public ui::WindowImplBase, public nbase::SupportWeakCallback {
 public:
  ~CUninstallForm() override;

  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  std::wstring WindowClassName() const override { return L"CUninstallForm"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  void OnWindowGone(HWND hwnd) override;
  void OnLayoutReady() override;
  std::wstring SkinFolder() const override { return L"form"; }
  std::wstring SkinFile() const override { return L"uninst_progress.xml"; }
  // The handler bound on the root: the window's buttons.
  virtual bool OnClicked(ui::EventArgs* args);

  // 1: the progress page (the close button disabled); 2: the completed page.
  void ShowUninstallPage(int page);
  // The bar and its label show `value` percent.
  void SetRemovalProgress(int value);

 private:
  void StartRemoval();
  // After the file stages: the registry keys, then the completed page.
  void OnRemovalDone();
};

// Creates the removal window owned by `owner`, disables the owner, centres the window over
// it and shows it.
void ShowUninstallForm(HWND owner);
