// Cursors drawn as images of the capture skin (the blur tools' round cursors). UI thread;
// GDI+ must be running.
#pragma once

#include <optional>
#include <string>

#include "base/win/scoped_handle.h"

// The cursor made from the image `file_name` of the skin's "capture_image" folder (under the
// kit's resource root); null when the image cannot be read.
nbase::win::ScopedIcon LoadSkinCursor(const std::wstring& file_name);

// The blur tools' three cursors, by stroke width: small up to 10, big for 30, middle
// otherwise, also when no width is known.
enum class BlurCursorSize { kSmall = 0, kMiddle = 1, kBig = 2 };
BlurCursorSize BlurCursorFor(std::optional<int> width);
// "blur_cur_small.png", "blur_cur_mid.png" or "blur_cur_big.png".
const wchar_t* BlurCursorFile(BlurCursorSize size);
