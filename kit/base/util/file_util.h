// Folder helpers of the kit. Paths are wide Windows paths; '/' and '\' both separate.
// Any thread.
#pragma once

#include <string>

namespace nbase {

// True when `path` names an existing folder (not a file).
bool FolderExists(const std::wstring& path);
// Creates the folder `path` with every missing parent. True when the folder exists
// afterwards (also when it existed before); false when a part cannot be created or is a
// file. A trailing separator is allowed.
bool MakeFolderPath(const std::wstring& path);

}  // namespace nbase
