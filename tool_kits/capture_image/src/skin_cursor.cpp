#include "skin_cursor.h"

#include <memory>

#include "ui/core/font.h"  // the GDI+ headers, with what they need from windows.h
#include "ui/core/resource_files.h"

nbase::win::ScopedIcon LoadSkinCursor(const std::wstring& file_name) {
  const std::wstring path = ui::ResourceFiles::ResourceRoot() + L"capture_image/" + file_name;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(path.c_str()));
  HICON icon = nullptr;
  if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetHICON(&icon) != Gdiplus::Ok) return {};
  return nbase::win::ScopedIcon(icon);
}

BlurCursorSize BlurCursorFor(std::optional<int> width) {
  if (!width) return BlurCursorSize::kMiddle;
  if (*width <= 10) return BlurCursorSize::kSmall;
  if (*width == 30) return BlurCursorSize::kBig;
  return BlurCursorSize::kMiddle;
}

const wchar_t* BlurCursorFile(BlurCursorSize size) {
  switch (size) {
    case BlurCursorSize::kSmall:
      return L"blur_cur_small.png";
    case BlurCursorSize::kBig:
      return L"blur_cur_big.png";
    default:
      return L"blur_cur_mid.png";
  }
}
