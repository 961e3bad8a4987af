#include "setup/installer/window/setup_prompts.h"

#include <algorithm>

#include "file_dialog_ex.h"
#include "msgbox/msgbox.h"

void ShowPrompt(HWND owner, const PromptSpec& spec, std::function<void(int)> on_result) {
  MsgForm* box = CreateMsgForm();
  if (!box) return;
  box->SetTitle(spec.title_id)->SetContent(spec.content, spec.content_is_id);
  for (const auto& [text, highlighted] : spec.buttons) box->AddButton(text, highlighted);
  box->ShowModal(owner, std::move(on_result));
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
  dialog->ofn.hwndOwner = owner;
  dialog->browse_info.hwndOwner = owner;
  // The dialog keeps pointers to the title: it lives as long as the dialog object.
  auto title_text = std::make_shared<std::wstring>(title);
  dialog->ofn.lpstrTitle = title_text->c_str();
  dialog->browse_info.lpszTitle = title_text->c_str();
  CopyInitialFolder(initial, dialog->file_name, CFileDialogEx::kPathCapacity);
  auto callback = [on_chosen, title_text](BOOL ok, const std::wstring& path) {
    if (on_chosen) on_chosen(ok != FALSE, path);
  };
  CFileDialogEx* raw = dialog.release();  // the runner owns it from here on
  raw->ShowFolderDialogAsync(callback);
}

void ShowLicence() {}
