#include "msgbox/msgbox.h"

#include <new>

#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"

MsgForm* CreateMsgForm() { return new (std::nothrow) MsgForm(); }

MsgForm* CreateMsgFormWithTexts(const std::wstring& title_id, const std::wstring& content_id) {
  MsgForm* box = CreateMsgForm();
  if (box) box->SetTitle(title_id)->SetContent(content_id, true);
  return box;
}

MsgForm::MsgForm() = default;
MsgForm::~MsgForm() = default;

MsgForm* MsgForm::SetTitle(const std::wstring& title_id) {
  title_ = title_id;
  return this;
}

MsgForm* MsgForm::SetContent(const std::wstring& text, bool is_id) {
  content_ = text;
  content_is_id_ = is_id;
  return this;
}

MsgForm* MsgForm::AddButton(const std::wstring& text, bool highlighted) {
  if (button_count_ < 3) buttons_[button_count_++] = MsgButton{text, highlighted};
  return this;
}

int MsgForm::ShowModal(HWND owner, ResultCallback callback) {
  callback_ = std::move(callback);
  CreateNativeWindow(owner, L"MsgBox", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, true);
  if (owner) EnableWindow(owner, FALSE);
  CentreOverOwner();
  if (GetHWND() && IsWindow(GetHWND())) ShowWindow(GetHWND(), SW_SHOWNORMAL);
  return 1;
}

void MsgForm::OnLayoutReady() {
  BindRootHandler([this](ui::EventArgs* event) { return OnClicked(event); }, ui::kEventAll);
  title_ = ui::TextForId(title_);
  if (content_is_id_) content_ = ui::TextForId(content_);
  for (int i = 0; i < button_count_; ++i) {
    const std::wstring translated = ui::TextForId(buttons_[i].text);
    if (!translated.empty()) buttons_[i].text = translated;
  }
  SetWindowTextW(GetHWND(), title_.c_str());
  ShowLabelTexts();
  InitButtons();
}

void MsgForm::ShowLabelTexts() {
  if (auto* information = LookupControlAs<ui::Label>(L"information")) information->SetLabelText(content_);
}

void MsgForm::InitButtons() {
  for (int i = 1; i <= 3; ++i) {
    auto* button = LookupControlAs<ui::Button>(L"button_" + std::to_wstring(i));
    if (!button) continue;
    if (i > button_count_) {
      button->SetShown(false);
      continue;
    }
    const MsgButton& spec = buttons_[i - 1];
    button->SetLabelText(spec.text);
    button->SetBackgroundImageUtf8(spec.highlighted ? "btn_bk_white.png" : "btn_bk_blue.png");
    button->SetNormalTextColour(spec.highlighted ? L"darkcolor" : L"white");
    button->RedrawControl();
  }
}

LRESULT MsgForm::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    EndModal(kMsgBoxClosed);
  } else if (message == WM_DESTROY) {
    if (HWND owner = GetWindow(GetHWND(), GW_OWNER)) {
      EnableWindow(owner, TRUE);
      SetFocus(owner);
    }
  }
  return WindowImplBase::RouteWindowMessage(message, wparam, lparam);
}

bool MsgForm::OnClicked(ui::EventArgs* event) {
  if (!event || !event->sender || event->type != ui::kEventClick) return true;
  const std::wstring& name = event->sender->Name();
  if (name == L"closebtn") EndModal(kMsgBoxClosed);
  else if (name == L"button_1") EndModal(1);
  else if (name == L"button_2") EndModal(2);
  else if (name == L"button_3") EndModal(4);
  return true;
}

void MsgForm::EndModal(MsgBoxRet result) {
  auto* check = LookupControlAs<ui::CheckBox>(L"checkbox");
  if (check && check->IsChosen()) result += kMsgBoxChecked;
  if (GetHWND() && IsWindow(GetHWND())) PostMessageW(GetHWND(), WM_CLOSE, static_cast<WPARAM>(result), 0);
  if (callback_) {
    ResultCallback callback = callback_;
    nbase::ThreadRegistry::PostTaskToThread(kThreadUI, [callback, result] { callback(result); });
  }
}

void MsgForm::OnWindowGone(HWND hwnd) {
  WindowImplBase::OnWindowGone(hwnd);
  delete this;
}
