#include "msgbox/msg_form.h"

#include <new>

#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"

MsgForm* CreateMsgForm() {
  // The box owns itself from ShowModal on (it deletes itself after its last message).
  return new (std::nothrow) MsgForm();
}

MsgForm* CreateMsgFormWithTexts(const std::wstring& title, const std::wstring& content) {
  MsgForm* form = CreateMsgForm();
  if (!form) return nullptr;
  form->title = title;
  form->content = content;
  form->content_is_id = true;
  return form;
}

MsgForm::MsgForm() = default;
MsgForm::~MsgForm() = default;

MsgForm* MsgForm::SetContent(const std::wstring& text, bool is_id) {
  content = text;
  content_is_id = is_id;
  return this;
}

MsgForm* MsgForm::AddButton(const std::wstring& text, bool highlighted) {
  if (button_count_ < 3) buttons_[button_count_++] = MsgButton{text, highlighted};
  return this;
}

int MsgForm::ShowModal(HWND owner, MsgBoxCallback callback) {
  callback_ = std::move(callback);
  HWND hwnd = CreateNativeWindow(owner, L"MsgBox", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, true);
  if (!hwnd) {
    // No window, so no last message would ever free the box or answer the caller: answer
    // "closed" now, leave the owner enabled, and free the box from the loop.
    DeliverResult(kMsgBoxClosed);
    nbase::ThreadRegistry::PostToCurrentLoop([this] { delete this; });
    return 1;
  }
  if (owner) EnableWindow(owner, FALSE);
  CentreOverOwner();
  if (GetHWND()) ShowWindow(GetHWND(), SW_SHOWNORMAL);
  return 1;
}

void MsgForm::OnLayoutReady() {
  BindRootHandler([this](ui::EventArgs* args) { return OnClicked(args); });
  title = ui::TextForId(title);
  if (content_is_id) content = ui::TextForId(content);
  for (int i = 0; i < button_count_; ++i) {
    std::wstring translated = ui::TextForId(buttons_[i].text);
    if (!translated.empty()) buttons_[i].text = translated;
  }
  SetWindowTextW(GetHWND(), title.c_str());
  ShowLabelTexts();
  InitButtons();
}

void MsgForm::ShowLabelTexts() {
  if (auto* information = LookupControlAs<ui::Label>(L"information")) information->SetLabelText(content);
}

void MsgForm::InitButtons() {
  for (int i = 1; i <= 3; ++i) {
    auto* button = LookupControlAs<ui::Button>(L"button_" + std::to_wstring(i));
    if (!button) continue;
    if (i > button_count_) {
      button->SetShown(false);
      continue;
    }
    const MsgButton& wanted = buttons_[i - 1];
    button->SetShown(true);  // the layout hides "button_3" until a third button is asked for
    button->SetLabelText(wanted.text);
    if (wanted.highlighted) {
      button->SetBackgroundImageUtf8("btn_bk_white.png");
      button->SetNormalTextColour(L"darkcolor");
    } else {
      button->SetBackgroundImageUtf8("btn_bk_blue.png");
      button->SetNormalTextColour(L"white");
    }
    button->RedrawControl();
  }
}

bool MsgForm::OnClicked(ui::EventArgs* args) {
  if (args->type != ui::kEventClick || !args->sender) return true;
  const std::wstring& name = args->sender->Name();
  if (name == L"closebtn") EndModal(kMsgBoxClosed);
  else if (name == L"button_1") EndModal(kMsgBoxButton1);
  else if (name == L"button_2") EndModal(kMsgBoxButton2);
  else if (name == L"button_3") EndModal(kMsgBoxButton3);
  return true;
}

MsgBoxRet MsgForm::WithCheckBox(MsgBoxRet result) {
  auto* check = LookupControlAs<ui::CheckBox>(L"checkbox");
  return check && check->IsChosen() ? result + kMsgBoxChecked : result;
}

void MsgForm::DeliverResult(MsgBoxRet result) {
  if (result_delivered_) return;
  result_delivered_ = true;
  if (!callback_) return;
  MsgBoxCallback callback = callback_;
  nbase::ThreadRegistry::PostTaskToThread(kThreadUI, [callback, result] { callback(result); });
}

void MsgForm::EndModal(MsgBoxRet result) {
  // A second Escape, a double click or the close button's own WM_CLOSE must not answer again.
  if (result_delivered_) return;
  result = WithCheckBox(result);
  if (GetHWND() && IsWindow(GetHWND())) PostMessageW(GetHWND(), WM_CLOSE, static_cast<WPARAM>(result), 0);
  DeliverResult(result);
}

LRESULT MsgForm::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    EndModal(kMsgBoxClosed);
  } else if (message == WM_DESTROY) {
    // Closed without EndModal (Alt+F4, the system menu, a WM_CLOSE from elsewhere, the
    // owner going away): the caller still gets its one answer.
    DeliverResult(WithCheckBox(kMsgBoxClosed));
    if (HWND owner = GetWindow(GetHWND(), GW_OWNER)) {
      EnableWindow(owner, TRUE);
      SetFocus(owner);
    }
  }
  return WindowImplBase::RouteWindowMessage(message, wparam, lparam);
}

void MsgForm::OnWindowGone(HWND hwnd) {
  WindowImplBase::OnWindowGone(hwnd);
  delete this;
}
