#include "window/licence_form.h"

#include <richedit.h>

#include <memory>
#include <new>

#include "ui/core/resource_files.h"

LicenceForm* LicenceForm::open_viewer_ = nullptr;

namespace {

constexpr size_t kMaxLicenceFileBytes = 0x100000;

// Strict UTF-8: undecodable data gives an empty text.
std::wstring DecodeUtf8(const std::string& data) {
  if (data.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data.data(), static_cast<int>(data.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data.data(), static_cast<int>(data.size()), text.data(), n);
  return text;
}

}  // namespace

LicenceForm::LicenceForm() = default;
LicenceForm::~LicenceForm() = default;

LRESULT LicenceForm::RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) {
    PostCloseWithCode(1);
    return 0;
  }
  return WindowImplBase::RouteWindowMessage(message, wparam, lparam);
}

void LicenceForm::OnWindowGone(HWND hwnd) {
  // The window is gone: a later request must open a new viewer, not reach a deleted one.
  if (open_viewer_ == this) open_viewer_ = nullptr;
  WindowImplBase::OnWindowGone(hwnd);
  delete this;
}

void LicenceForm::OnLayoutReady() {
  BindRootHandler([this](ui::EventArgs* args) { return OnClicked(args); });
  rich_edit_ = LookupControlAs<ui::RichEdit>(L"info");
  if (rich_edit_ && rich_edit_->HasTextServices()) {
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&licence_text_), 0, StreamLicenceChunk};
    rich_edit_->SendToTextHost(EM_STREAMIN, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&stream));
  }
}

bool LicenceForm::OnClicked(ui::EventArgs* args) {
  if (args->type == ui::kEventClick && args->sender && args->sender->Name() == L"button_1") PostCloseWithCode(1);
  return true;
}

std::wstring LoadLicenceText(LicenceForm* viewer) {
  std::wstring path = ui::ResourceFiles::ResourceRoot() + L"\\licence.rtf";
  std::string data;
  if (ui::ResourceFiles::IsUsingZip()) {
    ui::ResourceFiles::ReadZipMember(path, &data);
  } else {
    ui::ReadDiskFile(path, &data, kMaxLicenceFileBytes);
  }
  viewer->licence_text_ = DecodeUtf8(data);
  return viewer->licence_text_;
}

DWORD CALLBACK StreamLicenceChunk(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* delivered) {
  auto* text = reinterpret_cast<std::wstring*>(cookie);
  // The licence is ASCII RTF (one byte per character); a character that takes more bytes in
  // the OEM code page is never split across buffers.
  LONG used = 0;
  size_t taken = 0;
  char bytes[8];
  while (taken < text->size()) {
    int n = WideCharToMultiByte(CP_OEMCP, 0, text->data() + taken, 1, bytes, sizeof bytes, nullptr, nullptr);
    if (n <= 0) n = 1, bytes[0] = '?';
    if (used + n > size) break;
    memcpy(buffer + used, bytes, static_cast<size_t>(n));
    used += n;
    ++taken;
  }
  text->erase(0, taken);
  *delivered = used;
  return 0;
}

LicenceForm* ShowLicenceWindow() {
  if (LicenceForm* open = LicenceForm::open_viewer_) {
    if (IsIconic(open->GetHWND())) ShowWindow(open->GetHWND(), SW_RESTORE);
    else SetForegroundWindow(open->GetHWND());
    return open;
  }
  // The viewer owns itself once its window exists (it deletes itself after its last message).
  std::unique_ptr<LicenceForm> owned(new (std::nothrow) LicenceForm());
  if (!owned) return nullptr;
  LoadLicenceText(owned.get());
  if (!owned->CreateNativeWindow(nullptr, L"LicenceForm", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, true)) {
    return nullptr;
  }
  LicenceForm* viewer = owned.release();
  LicenceForm::open_viewer_ = viewer;
  viewer->CentreOverOwner();
  if (viewer->GetHWND()) ShowWindow(viewer->GetHWND(), SW_SHOWNORMAL);
  return viewer;
}
