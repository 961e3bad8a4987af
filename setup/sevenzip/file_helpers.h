// File-system helpers with which the extract callback places items on disk, and the
// check that keeps archive item paths inside the destination folder.
//
// Free functions on wide paths; any thread. Failures are reported through the result
// (and the thread's last error, where a Win32 call failed).
#pragma once

#include <objidl.h>
#include <windows.h>

#include <string>

#include "setup/sevenzip/com_ptr.h"

namespace SevenZip {
namespace intl {

// folder empty: relative; folder ending in "\" or "/": folder + relative; else
// folder + "\" + relative.
std::wstring AppendPath(const std::wstring& folder, const std::wstring& relative);

// Up to and including the later of the last "\" and the last "/"; empty without one.
std::wstring ParentPath(const std::wstring& path);

// Creates the folder with every missing parent, from the deepest one that exists down;
// true when it is a folder afterwards (created now or already there), false when a
// level cannot be made (a name Windows refuses, a file in the way).
bool CreateDirectoryTree(const std::wstring& path);

bool PathExists(const std::wstring& path);

// Deletes a file or a folder tree for good (not to the recycle bin). False for an
// empty path or one longer than MAX_PATH; true when nothing is at the path.
bool RemovePath(const std::wstring& path);

// Null when the file cannot be opened or created.
ComPtr<IStream> OpenReadStream(const std::wstring& path);
ComPtr<IStream> CreateWriteStream(const std::wstring& path);

// True when an archive item path, taken relative to a destination folder, stays inside
// it: not absolute or rooted, no drive, stream or other ":", no "." or ".." component
// (nor one of dots and blanks only, which Windows reads the same way), no name that
// Windows reserves for a device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, and COM or
// LPT followed by a superscript digit ¹ ² ³), nor CONIN$ or CONOUT$ (CreateFile opens
// the console for them), with or without an extension, and no control character.
// Other names that look like a device's (CLOCK$, COM0) are names like any other. "\"
// and "/" both separate components.
bool IsSafeRelativePath(const std::wstring& relative);

// The thread's last error as an HRESULT, never a success: a last error of 0 (a failure
// that set none) gives E_FAIL.
HRESULT LastErrorAsFailure();

}  // namespace intl
}  // namespace SevenZip
