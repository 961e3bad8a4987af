// MsgForm: the programs' message box. A small skinned window ("form/msgbox.xml") with a
// title, one text, up to three buttons and an optional check box, shown over a disabled
// owner, that reports how it was closed through a callback:
//   0 closed without a button (close button, Escape, Alt+F4, the system menu, a WM_CLOSE
//   from elsewhere), 1, 2, 4 for "button_1", "button_2", "button_3", plus 0x40 when the
//   layout's "checkbox" is ticked.
// The callback runs exactly once, later, as a task on the UI thread (thread 1), after the
// box has closed; a box that never shows never calls it. Texts may be string-table ids.
//
// Use: CreateMsgForm()->SetContent(...)->AddButton(...)->ShowModal(owner, callback). The box
// owns itself and deletes itself after its last message; keep no pointer after ShowModal.
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/ui.h"

using MsgBoxRet = int;
constexpr MsgBoxRet kMsgBoxClosed = 0;
constexpr MsgBoxRet kMsgBoxButton1 = 1;
constexpr MsgBoxRet kMsgBoxButton2 = 2;
constexpr MsgBoxRet kMsgBoxButton3 = 4;
constexpr MsgBoxRet kMsgBoxChecked = 0x40;

using MsgBoxCallback = std::function<void(MsgBoxRet)>;

struct MsgButton {
  std::wstring text;  // a string-table id, or the literal text
  bool highlighted = false;
};

class MsgForm : public ui::WindowImplBase {
 public:
  MsgForm();
  ~MsgForm() override;

  // The content and whether it is a string-table id (else literal text).
  MsgForm* SetContent(const std::wstring& text, bool is_id);
  // Fills the next of the three button slots; a fourth is ignored.
  MsgForm* AddButton(const std::wstring& text, bool highlighted);
  // Creates and shows the box over `owner` (may be null), which is disabled until the box
  // is destroyed. Returns 1 at once; the answer comes through `callback`.
  int ShowModal(HWND owner, MsgBoxCallback callback);
  // Closes the box with `result` (plus 0x40 when "checkbox" is ticked) and posts the
  // callback. Only the first call counts.
  void EndModal(MsgBoxRet result);

  // Set directly by callers before ShowModal.
  std::wstring title;         // a string-table id
  std::wstring content;
  bool content_is_id = true;

 protected:
  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  std::wstring WindowClassName() const override { return L"MsgForm"; }
  UINT WindowClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
  void OnWindowGone(HWND hwnd) override;
  void OnLayoutReady() override;
  std::wstring SkinFolder() const override { return L"form"; }
  std::wstring SkinFile() const override { return L"msgbox.xml"; }
  virtual bool OnClicked(ui::EventArgs* args);

 private:
  void ShowLabelTexts();
  void InitButtons();
  MsgBoxRet WithCheckBox(MsgBoxRet result);
  void DeliverResult(MsgBoxRet result);

  MsgButton buttons_[3];
  int button_count_ = 0;
  MsgBoxCallback callback_;
  bool result_delivered_ = false;
};

// A new message box, or null when memory runs out.
MsgForm* CreateMsgForm();
// A new message box with the title id and the content id set.
MsgForm* CreateMsgFormWithTexts(const std::wstring& title, const std::wstring& content);
