#include "capture_clipboard.h"

#include <shlobj.h>

#include <cstring>

#include "base/log/log.h"
#include "base/win/scoped_handle.h"

namespace {

// The path in the ANSI code page, when every character survives the round trip.
bool AnsiPath(const std::wstring& path, std::string* ansi) {
  if (path.empty()) return false;
  BOOL lossy = FALSE;
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                 nullptr, &lossy);
  if (size <= 0 || lossy) return false;
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), &out[0], size, nullptr,
                      &lossy);
  if (lossy) return false;
  int back = MultiByteToWideChar(CP_ACP, 0, out.data(), size, nullptr, 0);
  std::wstring round(static_cast<size_t>(back > 0 ? back : 0), L'\0');
  if (back > 0) MultiByteToWideChar(CP_ACP, 0, out.data(), size, &round[0], back);
  if (round != path) return false;
  *ansi = std::move(out);
  return true;
}

// How often, and how far apart, the clipboard is asked for while another program holds it.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 100;

bool OpenClipboardPatiently(HWND owner) {
  for (int attempt = 1;; ++attempt) {
    if (OpenClipboard(owner)) return true;
    if (attempt == kOpenAttempts) break;
    Sleep(kOpenRetryMs);
  }
  const DWORD error = GetLastError();
  KIT_LOG_A(nbase::LV_ERR, "capture_clipboard.cpp", 41, "OpenClipboard failed : %lu", error);
  return false;
}

void Put32(std::vector<unsigned char>* block, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*block)[at + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<unsigned char> BuildDropFiles(const std::wstring& path) {
  constexpr size_t kHeader = 20;  // DROPFILES: pFiles, pt.x, pt.y, fNC, fWide
  static_assert(sizeof(DROPFILES) == kHeader, "DROPFILES is 20 bytes on every target");
  std::string ansi;
  const bool narrow = AnsiPath(path, &ansi);
  const size_t list_bytes = narrow ? ansi.size() + 2 : (path.size() + 2) * sizeof(wchar_t);
  std::vector<unsigned char> block(kHeader + list_bytes, 0);
  Put32(&block, 0, static_cast<uint32_t>(kHeader));
  Put32(&block, 16, narrow ? 0 : 1);
  if (narrow) std::memcpy(block.data() + kHeader, ansi.data(), ansi.size());
  else std::memcpy(block.data() + kHeader, path.data(), path.size() * sizeof(wchar_t));
  return block;
}

bool PutCaptureOnClipboard(HWND owner, HBITMAP bitmap, const std::wstring& file_path) {
  nbase::win::ScopedBitmap owned(bitmap);
  if (!OpenClipboardPatiently(owner)) return false;  // `owned` deletes the bitmap
  EmptyClipboard();
  if (SetClipboardData(CF_BITMAP, owned.get())) {
    (void)owned.release();  // the clipboard's now
  }
  if (!file_path.empty()) {
    const std::vector<unsigned char> bytes = BuildDropFiles(file_path);
    nbase::win::ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes.size()));
    if (void* data = block ? GlobalLock(block.get()) : nullptr) {
      std::memcpy(data, bytes.data(), bytes.size());
      GlobalUnlock(block.get());
      if (SetClipboardData(CF_HDROP, block.get())) (void)block.release();  // else freed here
    }
  }
  CloseClipboard();
  return true;
}
