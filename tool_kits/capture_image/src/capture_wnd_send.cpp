// CaptureWindow: sending a capture (a PNG in the save folder, the picture and the file on
// the clipboard) and saving it through the save dialog.
#include "base/util/file_util.h"
#include "base/util/format_text.h"
#include "base/util/time_util.h"
#include "capture_clipboard.h"
#include "capture_files.h"
#include "settle_capture_scale.h"
#include "capture_wnd.h"
#include "modal_wnd/file_dialog_ex.h"
#include "modal_wnd/message_box_ex.h"
#include "screen_grab.h"
#include "ui/core/language_table.h"
#include "ui_capture_edit.h"

nbase::win::ScopedBitmap CaptureWindow::BuildCrop() {
  if (!screen_grab_ || track_state_ != kTrackSelected) return {};
  RECT r = ClippedSelection(selection_);
  const RECT client = ClientArea().ToRECT();
  OffsetRect(&r, -client.left, -client.top);
  // The same device pixels that the annotations' scaled copies span.
  const RECT device = ScaleSelection(r);
  const int x = device.left, y = device.top;
  const int w = device.right - device.left + 1, h = device.bottom - device.top + 1;
  CCaptureEdit* surface = capture_edit_;
  const bool scaled = CaptureScale() != 100;
  // A mosaic or blur stroke that cannot be rebuilt leaves no crop: the picture under it is
  // never sent, saved or put on the clipboard in the clear.
  return CropBitmap(screen_grab_->bitmap.get(), x, y, w, h,
                    [surface, scaled](HDC dc) { return !surface || surface->DrawAll(dc, scaled); });
}

bool CaptureWindow::SendCapture() {
  if (current_tool_ == kToolText && capture_edit_) capture_edit_->CommitText();
  if (!screen_grab_ || track_state_ != kTrackSelected) return false;
  nbase::win::ScopedBitmap crop = BuildCrop();
  if (!crop) return false;
  bool written = false;
  // An empty save folder names no folder: nothing is written (and never into the root of
  // the current drive); the picture still goes to the clipboard.
  if (!save_dir_.empty()) {
    const std::wstring folder = save_dir_ + L"\\";
    if (!nbase::FolderExists(folder)) nbase::MakeFolderPath(folder);
    const std::wstring path = SentImagePath(save_dir_, NewGuidName());
    written = SaveBitmapAsPng(crop.get(), path);
    if (written) result_path_ = path;
  }
  PutCaptureOnClipboard(GetHWND(), crop.release(), result_path_);  // takes the bitmap
  return written;
}

void CaptureWindow::ShowSaveAsDialog() {
  const std::wstring filter_name =
      nbase::FormatText(L"%s(*.png)", {ui::TextForId(L"STRID_CAPTUREFORM_IMAGE_FORMAT")});
  const nbase::TimeFields now = nbase::LocalTimeFields();
  const std::wstring file_name = nbase::FormatText(ui::TextForId(L"STRID_CAPTUREFORM_CLIP"),
                                                   {now.year, now.month, now.day, now.hour, now.minute, now.second});
  auto* dialog = new CFileDialogEx();
  dialog->SetFileFilter({{filter_name, L"*.png"}});
  dialog->SetInitialPath(file_name);
  wcscpy_s(dialog->default_extension, L"png");
  dialog->SetOwner(GetHWND());
  // The runner owns the dialog from here on, also when it cannot start.
  dialog->ShowSaveDialogAsync(ToWeakCallback([this](BOOL ok, const std::wstring& path) { OnSaveAsResult(ok, path); }));
}

void CaptureWindow::OnSaveAsResult(BOOL ok, const std::wstring& path) {
  if (!ok) return;  // cancelled: the window stays as it was
  if (current_tool_ == kToolText && capture_edit_) capture_edit_->CommitText();
  if (!screen_grab_ || track_state_ != kTrackSelected) return;
  nbase::win::ScopedBitmap crop = BuildCrop();
  if (!crop || !SaveBitmapAsPng(crop.get(), path)) {
    // Nothing is lost: the window stays with its selection and annotations, and the user
    // learns why nothing was saved.
    TellSaveFailed();
    return;
  }
  PostCloseWithCode(1);
}

void CaptureWindow::TellSaveFailed() {
  auto* box = new CMessageBoxEx(GetHWND(), ui::TextForId(L"STRID_CAPTUREFORM_SAVE_FAILED"),
                                ui::TextForId(L"STRID_CAPTUREFORM_TIP_SAVE"));
  box->ShowAsync();  // the runner owns the box from here on, also when it cannot start
}
