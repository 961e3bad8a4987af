#include "window/setup_prompts.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "modal_wnd/file_dialog_ex.h"
#include "msgbox/msg_form.h"
#include "window/licence_form.h"

void ShowPrompt(HWND owner, const PromptText& prompt, std::function<void(int)> on_result) {
  MsgForm* box = CreateMsgForm();
  if (!box) return;
  box->title = prompt.title_id;
  box->SetContent(prompt.content, prompt.content_is_id);
  for (const auto& [text, highlighted] : prompt.buttons) box->AddButton(text, highlighted);
  box->ShowModal(owner, [on_result](MsgBoxRet result) {
    if (on_result) on_result(result);
  });
}

void CopyInitialFolder(const std::wstring& text, wchar_t* buffer, size_t capacity) {
  if (capacity == 0) return;
  const size_t length = text.size() < capacity ? text.size() : 0;
  std::copy_n(text.c_str(), length, buffer);
  buffer[length] = L'\0';
}

void ShowFolderPrompt(HWND owner, const std::wstring& initial, const std::wstring& title,
                      std::function<void(bool, const std::wstring&)> on_chosen) {
  auto dialog = std::make_unique<CFileDialogEx>();
  dialog->SetOwner(owner);
  dialog->SetTitle(title);
  CopyInitialFolder(initial, dialog->file, std::size(dialog->file));
  // The runner owns the dialog from here on, also when it cannot start.
  dialog.release()->ShowFolderDialogAsync([on_chosen](BOOL ok, const std::wstring& path) {
    if (on_chosen) on_chosen(ok != FALSE, path);
  });
}

void ShowLicence() { ShowLicenceWindow(); }
