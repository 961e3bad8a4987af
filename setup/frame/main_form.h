// The base of the programs' main windows. The installer's and the uninstaller's main
// windows are different classes with layouts of their own, but they register the same
// window class "SetupForm" with the same class style, read their layouts from the skin
// folder "form", and end the program the same way: the main window's last message ends
// the UI loop.
//
// Create with new; the object deletes itself after its last message. UI thread only.
#pragma once

#include <atomic>
#include <string>

#include "ui/window/window_impl_base.h"

// Set once a main window is going (its last message arrived or its object is destroyed).
// Steps on the worker thread poll it and stop. Any thread may read it.
extern std::atomic<bool> MainWindowClosing;

class MainFormBase : public ui::WindowImplBase {
 public:
  std::wstring WindowClassName() const override { return L"SetupForm"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  std::wstring SkinFolder() const override { return L"form"; }

  // Sets MainWindowClosing, posts PostQuitToUiThread to the current kit thread's loop (it
  // runs after this returns), lets the kit forget the window (closed event, message filter,
  // controls) and deletes the object.
  void OnWindowGone(HWND hwnd) override;
};
