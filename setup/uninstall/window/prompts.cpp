#include "window/prompts.h"

#include <utility>

#include "frame/setup_threads.h"
#include "msgbox/msg_form.h"

void ShowAlreadyRunningBox() {
  MsgForm* box = CreateMsgFormWithTexts(L"STRING_TIPS", L"STRING_SETUP_RUNNING_TIP");
  if (!box) {
    OnAlreadyRunningBoxClosed(kMsgBoxClosed);
    return;
  }
  box->AddButton(L"STRING_OK", false)->ShowModal(nullptr, OnAlreadyRunningBoxClosed);
}

void ShowClientRunningPrompt(HWND owner, std::function<void(int)> on_result) {
  MsgForm* box = CreateMsgForm();
  if (!box) return;  // no memory for a box: the main window stays as it is
  box->title = L"STRING_TIPS";
  box->SetContent(L"检测到Pelaro正在运行，需要结束程序进行卸载，单击“确认”结束程序。", false)
      ->AddButton(L"STRING_OK", false)
      ->ShowModal(owner, std::move(on_result));
}
