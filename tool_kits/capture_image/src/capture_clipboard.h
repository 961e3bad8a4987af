// What a sent capture puts on the clipboard: the cropped bitmap (CF_BITMAP) and, when the
// PNG was written, the file as a file list (CF_HDROP). UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The CF_HDROP block (a DROPFILES header of 20 bytes, then the list) for one file. The list
// holds the path in the ANSI code page (fWide 0) when the path survives the round trip
// through it; otherwise (characters outside the code page) the path as UTF-16 (fWide 1), so
// the list always names the real file. Either way the path ends in a NUL and the list in
// another one.
std::vector<unsigned char> BuildDropFiles(const std::wstring& path);

// Empties the clipboard and puts `bitmap` on it, and the file list of `file_path` when that
// is not empty, with `owner` (the capture window) as the clipboard's owner: the system
// refuses the data of an emptied clipboard that has no owner. While another program holds
// the clipboard open, the opening is tried again for a short while, as Windows programs do;
// when it still fails, a line goes to the log (standard output). The clipboard takes the
// bitmap when it accepts it; otherwise (the clipboard cannot be opened, or it refuses the
// bitmap) the bitmap is deleted here. A file-list block the clipboard refuses is freed. False
// when the clipboard could not be opened.
bool PutCaptureOnClipboard(HWND owner, HBITMAP bitmap, const std::wstring& file_path);
