// MsgForm: the programs' message box. A small skinned window ("form/msgbox.xml") with a
// title, one text ("information"), up to three buttons ("button_1".."button_3") and the
// close button; shown over its owner, which it disables while it is open. Texts may be
// string-table ids ("gdstrings.ini"). The answer arrives through a callback, posted to the
// UI thread (thread 1) after the box has asked to close:
//   0 closed without a button (close button, Escape, the window's close)
//   1, 2, 4 for button_1, button_2, button_3; +0x40 when the layout's "checkbox" is ticked.
//
// Ownership: create with CreateMsgForm, configure, ShowModal; the box deletes itself after
// its last message, so the caller keeps no pointer after ShowModal. A box that is never
// shown is never deleted by itself. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/ui.h"

using MsgBoxRet = int;
constexpr MsgBoxRet kMsgBoxClosed = 0;
constexpr MsgBoxRet kMsgBoxChecked = 0x40;

struct MsgButton {
  std::wstring text;  // a string-table id, or literal text
  bool highlighted = false;
};

class MsgForm : public ui::WindowImplBase {
 public:
  using ResultCallback = std::function<void(MsgBoxRet)>;

  MsgForm();
  ~MsgForm() override;

  // The title is always a string-table id; the content one when `is_id`.
  MsgForm* SetTitle(const std::wstring& title_id);
  MsgForm* SetContent(const std::wstring& text, bool is_id);
  // Fills the next of the three button slots; a fourth is ignored.
  MsgForm* AddButton(const std::wstring& text, bool highlighted);
  // Creates the window over `owner` (may be null), disables the owner, centres and shows
  // the box; returns 1 at once. The answer comes through `callback` (may be empty).
  int ShowModal(HWND owner, ResultCallback callback);
  // Closes the box with `result` and posts the callback.
  void EndModal(MsgBoxRet result);

  // ui::WindowImplBase
  std::wstring WindowClassName() const override { return L"MsgForm"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  std::wstring SkinFolder() const override { return L"form"; }
  std::wstring SkinFile() const override { return L"msgbox.xml"; }
  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnLayoutReady() override;
  void OnWindowGone(HWND hwnd) override;
  virtual bool OnClicked(ui::EventArgs* event);

 private:
  void ShowLabelTexts();
  void InitButtons();

  std::wstring title_;
  std::wstring content_;
  bool content_is_id_ = true;
  MsgButton buttons_[3];
  int button_count_ = 0;
  ResultCallback callback_;
};

// A new box, or null when memory runs out.
MsgForm* CreateMsgForm();
// A new box with its title id and its content (an id).
MsgForm* CreateMsgFormWithTexts(const std::wstring& title_id, const std::wstring& content_id);
