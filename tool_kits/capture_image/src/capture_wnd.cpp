// CaptureWindow: set-up, screen grab, control factory and the end of a capture.
#include "capture_wnd.h"

#include <vector>

#include "base/util/file_util.h"
#include "capture_files.h"
#include "capture_manager.h"
#include "settle_capture_scale.h"
#include "screen_grab.h"
#include "ui/control/label.h"
#include "ui/core/image.h"
#include "ui/core/language_table.h"
#include "ui_capture_edit.h"

namespace {

// How long after the first frame's paint the temporary PNG's writer starts at the earliest:
// time for the display to take the frame in (a 4K frame under Wine and X takes about 100 ms
// on two loaded cores) before the encoder competes with it for the processor.
constexpr UINT kWriterDelayMs = 100;

// Every end of a capture fades the window out over this time before it closes.
constexpr int kCloseFadeMs = 300;

}  // namespace

CaptureWindow::CaptureWindow(const std::wstring& save_dir) : save_dir_(save_dir) {
  SetCaptureScale(100);
  SetCaptureScreen(SIZE{}, SIZE{});
  SetCloseFade(kCloseFadeMs);
  // The window will cover the virtual screen: its back buffer's memory is committed while
  // the layout is built and the screen grabbed, not during the first frame.
  PrepareBackBuffer({GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)});
}

CaptureWindow::~CaptureWindow() {
  background_writer_.reset();  // the temporary PNG is complete before GDI+ may go
  // The frozen screen's pixels are large: the cache lets them go with the window.
  if (!background_path_.empty()) ui::ImageCache::Forget(background_path_);
}

ui::Control* CaptureWindow::CreateCaptureControl(const std::wstring& tag) {
  if (tag == L"CaptureEdit") return new CCaptureEdit();
  return MakePaletteControl(tag);
}

void CaptureWindow::OnLayoutReady() {
  BindRootHandler(ToWeakCallback([this](ui::EventArgs* event) { return OnCaptureEvent(event); }));
  ReadVirtualScreen();
  SettleCaptureScale();
  capture_edit_ = LookupControlAs<CCaptureEdit>(L"capture_edit");
  option_names_ = {L"rectangle_option", L"ellipse_option", L"line_option",  L"brush_option",
                   L"arrow_option",     L"text_option",    L"mosaic_option", L"gauss_option"};
  toolbar_button_ = LookupControl(L"toolbar_button");
  // Without these the selection and the toolbar cannot work: the window is ended at once.
  usable_ = capture_edit_ && toolbar_button_;
  if (!usable_) return;
  AttachPalette();
  MeasureSendInfo();
  if (auto* head = LookupControlAs<ui::Label>(L"tip_head")) head->SetLabelText(ui::TextForId(L"STRID_CAPTUREFORM_SIZEINFO"));
  if (auto* size = LookupControlAs<ui::Label>(L"tip_size")) size->SetLabelText(L"(0*0)");
  GrabScreen();
  PlaceToolbars(false);
  PlaceSizeTip();
  if (ui::Control* tip = LookupControl(L"size_tip")) tip->SetShown(true);
  SetWindowLongW(GetHWND(), GWL_EXSTYLE, GetWindowLongW(GetHWND(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  MoveWindowTopmost(RECT{screen_left_, screen_top_, screen_left_ + screen_width_, screen_top_ + screen_height_},
                    SWP_NOACTIVATE);
  LayoutSelection(selection_);
  SetForegroundWindow(GetHWND());
  SetActiveWindow(GetHWND());
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CaptureWindow::ReadVirtualScreen() {
  screen_width_ = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  screen_height_ = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  screen_left_ = GetSystemMetrics(SM_XVIRTUALSCREEN);
  screen_top_ = GetSystemMetrics(SM_YVIRTUALSCREEN);
}

RECT CaptureWindow::DeviceScreen() const {
  const RECT metrics{screen_left_, screen_top_, screen_left_ + screen_width_, screen_top_ + screen_height_};
  const int scale = CaptureScale();
  if (scale == 100) return metrics;  // the metrics are device pixels
  const RECT displays = DeviceVirtualScreen();
  if (!IsRectEmpty(&displays)) return displays;
  return RECT{ScaleByCaptureScale(metrics.left), ScaleByCaptureScale(metrics.top), ScaleByCaptureScale(metrics.right),
              ScaleByCaptureScale(metrics.bottom)};
}

bool CaptureWindow::GrabScreen() {
  const RECT device = DeviceScreen();
  const SIZE device_size{device.right - device.left, device.bottom - device.top};
  // Every device pixel of the screen is in the grab, and the client area's far edges lie at
  // the grab's far edges.
  SetCaptureScreen(SIZE{screen_width_, screen_height_}, device_size);
  auto grab = std::make_shared<ScreenGrab>(::GrabScreen(device.left, device.top, device_size.cx, device_size.cy));
  if (!grab->bitmap) return false;
  screen_grab_ = grab;
  if (save_dir_.empty()) return false;  // no file and no background; sends still work
  std::wstring path = TempCaptureFolder(save_dir_);
  if (!nbase::FolderExists(path)) nbase::MakeFolderPath(path);
  path += L"capture.png";
  // The grab's own pixels, shown as opaque as the screen is (no copy: the grab is never
  // drawn on; a send draws its annotations on a copy).
  std::shared_ptr<ui::Image> screen = ui::Image::FromOpaquePixels(grab->width, grab->height, grab->pixels, grab);
  ui::Control* background = LookupControl(L"bg_panel");
  if (!screen || !background) return false;
  // The frozen screen shows from the pixels at hand, under the name of the file that holds
  // them: the window does not wait for the PNG encoder.
  background->SetBackgroundImage(path, screen);
  background_path_ = path;
  background_writer_ = std::make_unique<BackgroundPngWriter>(screen, path);
  return true;
}

void CaptureWindow::StartWriterAfterFirstFrame() {
  if (!background_writer_ || background_writer_->IsStarted() || writer_timer_ || paint_stats().paints == 0) return;
  // A timer fires only once the thread has nothing else to do: by then the frame has been
  // handed on to the display.
  writer_timer_ = StartTimer(Root(), kWriterDelayMs, [this] {
    StopTimer(writer_timer_);
    background_writer_->Start();
  });
  if (!writer_timer_) background_writer_->Start();
}

void CaptureWindow::ShowOnTop() {
  RECT unchanged{};
  MoveWindowTopmost(unchanged, SWP_NOSIZE | SWP_NOMOVE);
  SetForegroundWindow(GetHWND());
  SetActiveWindow(GetHWND());
}

void CaptureWindow::OnWindowGone(HWND hwnd) {
  // The temporary PNG is complete (its writing begun now at the latest) before the capture
  // reports its end: a caller may look for it then.
  background_writer_.reset();
  const std::wstring path = result_path_;
  if (CaptureManager::Completion completion = CaptureManager::Instance().EndCapture()) {
    completion(!path.empty(), path);
  }
  WindowImplBase::OnWindowGone(hwnd);
  delete this;
}
